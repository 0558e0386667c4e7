// STEP files whose string literals hold raw bytes of a code page.
#include "reading/StepStrings.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <Resource_Unicode.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <TCollection_ExtendedString.hxx>

#include "reading/AnsiText.h"
#include "reading/ExchangeHooks.h"
#include "reading/UserBreak.h"

namespace {

// True when any byte is 0x80 or above, outside 7-bit ASCII; empty text gives false.
bool hasHighBytes(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

void appendEscaped(std::string& out, std::string_view run, Resource_FormatType format)
{
    TCollection_ExtendedString decoded;
    Resource_Unicode::ConvertFormatToUnicode(format, std::string(run).c_str(), decoded);
    if (decoded.Length() == 0)
        return;
    static const char kHex[] = "0123456789ABCDEF";
    out += "\\X2\\";
    for (int i = 1; i <= decoded.Length(); ++i) {
        const unsigned int unit = decoded.Value(i);
        for (int shift = 12; shift >= 0; shift -= 4)
            out += kHex[(unit >> shift) & 0xF];
    }
    out += "\\X0\\";
}

// The literal's content (between its quotes, doubled quotes kept) rewritten.
void appendRewritten(std::string& out, std::string_view content, Resource_FormatType format)
{
    splitAnsiRuns(
        content, format, [&](char c) { out += c; },
        [&](std::string_view run) { appendEscaped(out, run, format); });
}

} // namespace

// Rewrites each literal whose bytes are not UTF-8 into escapes and copies everything else
// unchanged. Returns false, with out empty, when format is UTF-8, the file is pure ASCII, or no
// literal needed rewriting.
bool escapeNonUtf8Strings(std::string_view file, Resource_FormatType format, std::string& out)
{
    out.clear();
    if (format == Resource_FormatType_UTF8 || !hasHighBytes(file))
        return false;
    std::size_t copied = 0; // file[0, copied) is in out, once out is in use
    bool rewritten = false;
    const std::size_t n = file.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = file[i];
        // Comments are skipped so that a quote inside one opens no literal; an unclosed comment
        // runs to the end of the file.
        if (c == '/' && i + 1 < n && file[i + 1] == '*') { // a comment
            const std::size_t end = file.find("*/", i + 2);
            i = end == std::string_view::npos ? n : end + 2;
            continue;
        }
        if (c != '\'') {
            ++i;
            continue;
        }
        // A literal: up to the quote that is not doubled.
        const std::size_t start = i + 1;
        // A doubled quote is a quote inside the literal; j stops on the closing quote, or at n
        // when the file ends inside the literal.
        std::size_t j = start;
        while (j < n) {
            if (file[j] == '\'') {
                if (j + 1 < n && file[j + 1] == '\'') {
                    j += 2;
                    continue;
                }
                break;
            }
            ++j;
        }
        const std::string_view content = file.substr(start, j - start);
        // Only literals with high bytes that are not already valid UTF-8 are rewritten; the rest
        // go out verbatim with the text around them.
        if (hasHighBytes(content) && !isUtf8(content)) {
            // Reserved once, on the first rewrite, with an eighth more room, because escapes are
            // longer than the bytes they replace.
            if (!rewritten)
                out.reserve(n + n / 8);
            rewritten = true;
            // Copies the text up to and including the opening quote, then the rewritten content;
            // copied = j leaves the closing quote for the next copy.
            out.append(file.substr(copied, start - copied));
            appendRewritten(out, content, format);
            copied = j;
        }
        i = j + 1;
    }
    if (!rewritten)
        return false;
    out.append(file.substr(copied));
    return true;
}

// The path in UTF-8, made absolute against the current directory unless it is empty or starts with
// '/'; when that fails, the path is kept as given.
std::string kernelPath(const ZrString& path)
{
    const std::string utf8 = path.utf8();
    if (utf8.empty() || utf8[0] == '/')
        return utf8;
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(utf8, error);
    return error ? utf8 : full.string();
}

namespace {

// The bytes of a file; empty when it cannot be read.
std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // Opened at the end, so tellg gives the size; a missing, unreadable or empty file yields an
    // empty string, which escapeNonUtf8Strings passes over.
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    std::string bytes(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    if (size <= 0 || !in.seekg(0).read(bytes.data(), size))
        return {};
    return bytes;
}

} // namespace

namespace {

// Hands the kernel the bytes of another stream buffer and asks the user's
// break before each chunk. After a break the text ends there, so that the
// kernel's read ends early; the reader then sees the break.
class BreakableText : public std::streambuf {
public:
    BreakableText(std::streambuf& source, const UserBreak& userBreak) : m_source(source), m_break(userBreak) {}

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        // The break is asked only once the buffered chunk is used up, so at most the rest of one
        // 64 KiB chunk reaches the kernel after it.
        if (m_break.requested())
            return traits_type::eof();
        const std::streamsize got = m_source.sgetn(m_chunk, sizeof m_chunk);
        if (got <= 0)
            return traits_type::eof();
        setg(m_chunk, m_chunk, m_chunk + got);
        return traits_type::to_int_type(*gptr());
    }

private:
    std::streambuf& m_source;
    const UserBreak& m_break;
    char m_chunk[1 << 16];
};

IFSelect_ReturnStatus readText(STEPCAFControl_Reader& exchange, const std::string& file, std::streambuf& text,
                               const UserBreak& userBreak)
{
    BreakableText breakable(text, userBreak);
    std::istream stream(&breakable);
    return exchange.ChangeReader().ReadStream(file.c_str(), stream);
}

} // namespace

// Takes one of three paths. Rewritten text is read from memory when literals needed escaping. The
// kernel reads the file itself when the host offers no break or the stream will not open.
// Otherwise the file is streamed through BreakableText.
IFSelect_ReturnStatus readExchangeFile(STEPCAFControl_Reader& exchange, const ZrString& path,
                                       const UserBreak& userBreak)
{
    const std::string file = kernelPath(path);
    const Resource_FormatType format = ansiFormat();
    std::string escaped;
    // The format test comes first, so that a UTF-8 setup never loads the whole file into memory.
    if (format != Resource_FormatType_UTF8 && escapeNonUtf8Strings(fileBytes(file), format, escaped)) {
        std::stringbuf text(escaped);
        // The stringbuf holds its own copy, so escaped's buffer is freed now rather than after the
        // read.
        std::string().swap(escaped); // no second copy while the kernel reads
        return readText(exchange, file, text, userBreak);
    }
    std::filebuf text;
    if (!userBreak.offered() || !text.open(file, std::ios::in | std::ios::binary))
        return exchange.ReadFile(file.c_str());
    return readText(exchange, file, text, userBreak);
}

// A STEP read needs no work after the transfer.
void afterTransfer(STEPCAFControl_Reader&, const Handle(TDocStd_Document)&) {}
