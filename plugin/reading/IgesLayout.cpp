/*
 * Checks an IGES file, held as bytes, against the fixed layout the header describes, without
 * parsing any entity. recordsOf cuts the bytes into records the way the kernel's parser does.
 * igesLayoutProblem then walks the records once, placing each in its section and checking its
 * letter and sequence number. After that walk it checks the D pairs and the pointers between D and
 * P lines. The first problem found ends the check with a message naming the line;
 * igesFileLayoutProblem only loads the file and hands its bytes on.
 */
#include "IgesLayout.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace {

// Width of one record; a longer line is cut into several records.
constexpr std::size_t kRecordLength = 80;
constexpr std::size_t kLetterColumn = 72;    // column 73, from 0
constexpr std::size_t kDataColumns = 72;
// Section letters by rank; a letter's index here is its slot in the per-section lists.
constexpr const char* kSections = "SGDPT";

struct Record {
    std::size_t line;      // as counted in the file, from 1
    std::string_view text; // without its line end, at most 80 columns
};

// Records as the kernel's parser reads them: line ends before a record are
// skipped, and a record ends at a line end or after 80 columns.
std::vector<Record> recordsOf(std::string_view file)
{
    std::vector<Record> records;
    std::size_t line = 1;
    std::size_t at = 0;
    while (at < file.size()) {
        // Runs of CR and LF between records are skipped, so blank lines give no record; only LF
        // advances the line count.
        while (at < file.size() && (file[at] == '\r' || file[at] == '\n')) {
            if (file[at] == '\n')
                ++line;
            ++at;
        }
        if (at == file.size())
            break;
        std::size_t end = at;
        while (end < file.size() && end - at < kRecordLength && file[end] != '\n')
            ++end;
        std::string_view text = file.substr(at, end - at);
        // Trailing CRs are dropped, so CR LF files measure like LF ones.
        while (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        records.push_back({line, text});
        at = end;
    }
    return records;
}

bool blank(std::string_view text)
{
    for (const char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// A whole number in columns [first, first + width) (from 0), blanks around
// it allowed; nothing when the field holds anything else. A blank field is 0.
std::optional<long> numberIn(std::string_view text, std::size_t first, std::size_t width)
{
    // A field past the end of a cut-short record counts as blank.
    if (first >= text.size())
        return 0;
    std::string_view field = text.substr(first, width);
    while (!field.empty() && field.front() == ' ')
        field.remove_prefix(1);
    while (!field.empty() && field.back() == ' ')
        field.remove_suffix(1);
    if (field.empty())
        return 0;
    bool negative = false;
    if (field.front() == '-' || field.front() == '+') {
        negative = field.front() == '-';
        field.remove_prefix(1);
    }
    // More than nine digits is refused, which keeps the value within a long, and so is a lone
    // sign; '  -12 ' reads as -12, '1 2' as nothing.
    if (field.empty() || field.size() > 9)
        return std::nullopt;
    long value = 0;
    for (const char c : field) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

std::string lineText(std::size_t line) { return "line " + std::to_string(line); }

struct SectionLine {
    std::size_t line;
    long sequence;
    std::string_view text;
};

} // namespace

std::string igesLayoutProblem(std::string_view file)
{
    const std::vector<Record> records = recordsOf(file);
    if (records.empty())
        return "the file is empty";
    // The parser skips a first line without a section letter before an S line.
    std::size_t first = 0;
    // Example: a first record with no S in column 73, followed by an S record, starts the walk at
    // the second record; a single record is never skipped.
    if (records.size() > 1 && std::toupper(static_cast<unsigned char>(records[0].text.size() > kLetterColumn
                                                                          ? records[0].text[kLetterColumn]
                                                                          : ' ')) != 'S' &&
        records[1].text.size() > kLetterColumn &&
        std::toupper(static_cast<unsigned char>(records[1].text[kLetterColumn])) == 'S')
        first = 1;

    // Indexed as kSections: 0 S, 1 G, 2 D, 3 P, 4 T.
    std::vector<SectionLine> sections[5];
    // Rank of the latest section; a lower rank is a line out of order. Starting at 0, the first
    // line may open any section.
    int current = 0;
    bool ended = false;
    for (std::size_t i = first; i < records.size(); ++i) {
        const Record& record = records[i];
        if (ended) {
            if (blank(record.text))
                continue;
            return lineText(record.line) + " follows the T line";
        }
        if (record.text.size() <= kLetterColumn)
            return lineText(record.line) + " ends before column 73, where its section letter belongs";
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(record.text[kLetterColumn])));
        const std::string_view known(kSections);
        const std::size_t section = known.find(letter);
        if (letter == '\0' || section == std::string_view::npos)
            return lineText(record.line) + " has no section letter (S, G, D, P or T) in column 73";
        if (static_cast<int>(section) < current)
            return lineText(record.line) + " is a " + letter + " line inside the " + kSections[current] +
                   " section";
        current = static_cast<int>(section);
        const std::optional<long> sequence = numberIn(record.text, kLetterColumn + 1, 7);
        if (!sequence || *sequence < 1)
            return lineText(record.line) + " has no sequence number in columns 74 to 80";
        std::vector<SectionLine>& lines = sections[section];
        if (!lines.empty() && *sequence <= lines.back().sequence)
            return lineText(record.line) + " is numbered " + std::to_string(*sequence) + " after " + letter +
                   " line " + std::to_string(lines.back().sequence);
        lines.push_back({record.line, *sequence, record.text});
        if (letter == 'T')
            ended = true;
    }
    const std::vector<SectionLine>& global = sections[1];
    const std::vector<SectionLine>& directory = sections[2];
    const std::vector<SectionLine>& parameters = sections[3];
    if (global.empty())
        return "the file has no G section";
    if (!ended)
        return "the file ends before its T line";

    if (directory.size() % 2 != 0)
        return "the D section has " + std::to_string(directory.size()) + " lines, not a number of pairs";
    // The last P sequence number bounds the pointers; with no P section, any entry that counts
    // lines fails.
    const long lastParameter = parameters.empty() ? 0 : parameters.back().sequence;
    for (std::size_t i = 0; i < directory.size(); i += 2) {
        const SectionLine& top = directory[i];
        const SectionLine& bottom = directory[i + 1];
        // A pair numbered 7 and 8 passes; 8 and 9, or 7 and 9, fail.
        if (top.sequence % 2 != 1 || bottom.sequence != top.sequence + 1)
            return lineText(top.line) + " and " + lineText(bottom.line) + " are D lines " +
                   std::to_string(top.sequence) + " and " + std::to_string(bottom.sequence) +
                   ", not the two lines of one entry";
        // The first line's second field (columns 9 to 16) is the first P line; the second line's
        // fourth field (columns 25 to 32) is how many P lines follow.
        const std::optional<long> start = numberIn(top.text, 8, 8);
        const std::optional<long> count = numberIn(bottom.text, 24, 8);
        if (!start || !count || *count < 0)
            return lineText(top.line) + " is a directory entry without a readable parameter pointer or count";
        // Real files count one line too many now and then, which the parser takes.
        if (*count > 0 && (*start < 1 || *start > lastParameter))
            return "the directory entry at " + lineText(top.line) + " points to parameter line " +
                   std::to_string(*start) + ", outside the " + std::to_string(lastParameter) +
                   " lines of the P section";
    }
    const long lastDirectory = directory.empty() ? 0 : directory.back().sequence;
    for (const SectionLine& line : parameters) {
        // Columns 66 to 72 hold the number of the entry's first D line, which is odd; with D lines
        // up to 10, pointers 1, 3, 5, 7 and 9 pass.
        const std::optional<long> entry = numberIn(line.text, 65, kDataColumns - 65);
        if (!entry || *entry < 1 || *entry % 2 != 1 || *entry > lastDirectory)
            return lineText(line.line) + " is a P line that points to no directory entry";
    }
    return {};
}

std::string igesFileLayoutProblem(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "the file cannot be read";
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only a hard read error counts; reaching the file's end is normal.
    if (in.bad())
        return "the file cannot be read";
    return igesLayoutProblem(bytes);
}
