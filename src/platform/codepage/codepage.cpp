// Conversions through glibc's iconv.  Text goes in as UTF-32LE so that a
// character iconv cannot encode is skipped by a fixed four bytes (and
// replaced by '?', or reported); the code pages used here are all
// stateless, so a character's bytes do not depend on its neighbours.
#include "platform/codepage/codepage.h"

#include <QList>

#include <atomic>
#include <cerrno>
#include <iconv.h>

namespace dravin::codepage {

namespace {

constexpr const char *kKorean = "CP949";
constexpr const char *kRussian = "CP1251";
constexpr const char *kWestern = "CP1252";

std::atomic<const char *> current{kWestern};

// One conversion descriptor for the life of a call.
class Converter {
public:
    Converter(const char *to, const char *from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(cd_);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts what remains of `in`, appending to `out`.  Returns 0 when all
    // of it was converted, else the error (EILSEQ, EINVAL) with `in` and
    // `inLeft` at the input that stopped it.
    int convert(char *&in, size_t &inLeft, QByteArray &out)
    {
        char buffer[256];
        while (inLeft > 0) {
            char *outPtr = buffer;
            size_t outLeft = sizeof buffer;
            const size_t result = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
            const int error = result == static_cast<size_t>(-1) ? errno : 0;
            out.append(buffer, static_cast<qsizetype>(outPtr - buffer));
            if (error != 0 && error != E2BIG)
                return error;
        }
        return 0;
    }

private:
    iconv_t cd_;
};

// The characters of `text` as little-endian UTF-32 code units.  QString
// turns an unpaired surrogate into U+FFFD, which no code page here holds.
QByteArray utf32(const QString &text)
{
    const QList<uint> ucs4 = text.toUcs4();
    QByteArray bytes;
    bytes.reserve(ucs4.size() * 4);
    for (uint c : ucs4) {
        bytes.append(static_cast<char>(c & 0xFF));
        bytes.append(static_cast<char>((c >> 8) & 0xFF));
        bytes.append(static_cast<char>((c >> 16) & 0xFF));
        bytes.append(static_cast<char>((c >> 24) & 0xFF));
    }
    return bytes;
}

// The bytes 0x80-0x9F that a single-byte code page leaves without a
// character stand for the C1 control character of the same value, as the
// platform's own converter has it: a text from the exchange that holds such
// a byte goes back to it unchanged.  glibc's tables lack these pairs.
bool isUnassigned(const char *codePage, unsigned char byte)
{
    if (qstrcmp(codePage, kWestern) == 0)
        return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
    if (qstrcmp(codePage, kRussian) == 0)
        return byte == 0x98;
    return false;
}

// Encodes UTF-32LE `in` into `out`, '?' for each character the code page
// cannot hold.  False when there was such a character.
bool encodeInto(Converter &cv, const char *codePage, QByteArray in, QByteArray &out)
{
    char *ptr = in.data();
    size_t left = static_cast<size_t>(in.size());
    bool whole = true;
    while (cv.convert(ptr, left, out) == EILSEQ && left >= 4) {
        const uint32_t c = static_cast<uint8_t>(ptr[0]) | static_cast<uint8_t>(ptr[1]) << 8
                           | static_cast<uint32_t>(static_cast<uint8_t>(ptr[2])) << 16
                           | static_cast<uint32_t>(static_cast<uint8_t>(ptr[3])) << 24;
        if (c <= 0xFF && isUnassigned(codePage, static_cast<unsigned char>(c))) {
            out.append(static_cast<char>(c));
        } else {
            out.append('?');
            whole = false;
        }
        ptr += 4;
        left -= 4;
    }
    return whole;
}

// Every code page here holds the ASCII characters as their own single
// bytes, so an ASCII text needs no converter: a cell text is nearly always
// one, and opening a converter costs more than the text's whole length.
bool IsAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Byte length of one character, given as its code point.
int encodedLength(Converter &cv, const char *codePage, char32_t codePoint)
{
    QByteArray out;
    encodeInto(cv, codePage, utf32(QString::fromUcs4(&codePoint, 1)), out);
    return static_cast<int>(out.size());
}

// The bytes of `text` in the code page in force, '?' for each character it
// cannot hold; `whole` turns false when there was such a character.
QByteArray encodeText(const QString &text, bool &whole)
{
    if (IsAscii(text))
        return text.toLatin1();
    const char *codePage = Current();
    Converter cv(codePage, "UTF-32LE");
    if (!cv.valid()) {
        // Without the converter only Latin-1 has bytes of its own.
        for (const QChar c : text)
            whole = whole && c.unicode() <= 0xFF;
        return text.toLatin1();
    }
    QByteArray out;
    whole = encodeInto(cv, codePage, utf32(text), out) && whole;
    return out;
}

} // namespace

const char *CodePageForLanguage(int langIndex)
{
    switch (langIndex) {
    case 1:
        return kKorean;
    case 10:
        return kRussian;
    default:
        return kWestern;
    }
}

void SetLanguage(int langIndex)
{
    current.store(CodePageForLanguage(langIndex));
}

const char *Current()
{
    return current.load();
}

QByteArray Encode(const QString &text)
{
    bool whole = true;
    return encodeText(text, whole);
}

std::optional<QByteArray> EncodeExactly(const QString &text)
{
    bool whole = true;
    QByteArray bytes = encodeText(text, whole);
    if (!whole)
        return std::nullopt;
    return bytes;
}

QString Decode(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    const char *codePage = Current();
    Converter cv("UTF-8", codePage);
    if (!cv.valid())
        return QString::fromLatin1(bytes);
    QByteArray in = bytes;
    char *ptr = in.data();
    size_t left = static_cast<size_t>(in.size());
    QByteArray out;
    // An unassigned byte of a single-byte code page becomes its C1 control
    // character; any other byte that is no character of the code page, or a
    // lead byte with nothing after it, becomes U+FFFD.  Decoding goes on with
    // the next byte.
    int error;
    while ((error = cv.convert(ptr, left, out)) != 0) {
        if ((error != EILSEQ && error != EINVAL) || left == 0)
            break;
        const auto byte = static_cast<unsigned char>(*ptr);
        if (isUnassigned(codePage, byte)) {
            out.append(static_cast<char>(0xC2));
            out.append(static_cast<char>(byte));
        } else {
            out.append("\xEF\xBF\xBD");
        }
        ++ptr;
        --left;
    }
    return QString::fromUtf8(out);
}

int ByteLength(const QString &text)
{
    return IsAscii(text) ? static_cast<int>(text.size()) : static_cast<int>(Encode(text).size());
}

QString CutToBytes(const QString &text, int maxBytes)
{
    if (maxBytes <= 0 || text.isEmpty())
        return {};
    if (IsAscii(text))
        return text.left(maxBytes);
    if (ByteLength(text) <= maxBytes)
        return text;
    const char *codePage = Current();
    Converter cv(codePage, "UTF-32LE");
    if (!cv.valid())
        return text.left(maxBytes);
    int used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // A surrogate pair is one character and is kept or cut whole.
        qsizetype units = 1;
        char32_t codePoint = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text[i], text[i + 1]);
            units = 2;
        } else if (text[i].isSurrogate()) {
            codePoint = QChar::ReplacementCharacter;
        }
        const int length = codePoint < 0x80 ? 1 : encodedLength(cv, codePage, codePoint);
        if (used + length > maxBytes)
            break;
        used += length;
        i += units;
    }
    return text.left(i);
}

} // namespace dravin::codepage
