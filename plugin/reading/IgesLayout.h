#pragma once
// The fixed layout of an IGES file, as the kernel's IGES parser relies on it.
// That parser writes outside its buffers on some files whose lines are out of
// order, so a file is looked at before the parser sees it:
//  - every line has its section letter in column 73, and the sections come
//    in the order S, G, D, P, T, each present (S and D may be empty), T last;
//  - within a section the sequence numbers (columns 74 to 80) ascend;
//  - the directory entries come in pairs of lines numbered 2k-1 and 2k;
//  - the parameter data of each entry (field 2) starts inside the P
//    section, and every P line points back to an entry (columns 66 to 72).
// What the parser copes with passes: lines cut before column 80, CR LF line
// ends, lines without any line end (80-column records, read as the parser
// reads them), lower-case section letters, blank lines after the T line.
#include <string>
#include <string_view>

// Why the file's layout is broken, as "line 2 is a P line inside the G
// section", or "" when it holds.
std::string igesLayoutProblem(std::string_view file);

// The same for the file at path (UTF-8); says so when it cannot be read.
std::string igesFileLayoutProblem(const std::string& path);
