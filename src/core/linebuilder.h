#pragma once
// The line builder shared by the sheet printers, the database text dump and
// the reports.  All three write text made of fixed-width fields: a pending
// line is built entry by entry, an entry counter decides when k entries fill a
// line, a full line is written and the pending line starts again empty or
// with an indent, and after the last entry what is left is written unless it
// holds nothing beyond its indent.  Where the lines go (a preview document, a
// file, a list in a test) is the sink's business.

#include <QString>
#include <QStringList>

#include <functional>

namespace dravin {

// The text followed by as many spaces as make `width` characters.  A text
// that is already longer is kept whole: columns assume it fits, and cutting
// would lose what the user typed.
QString padLeft(const QString &text, int width);

// As many spaces as make `width` characters, followed by the text; a longer
// text is kept whole.
QString padRight(const QString &text, int width);

// "(" & the text right-aligned in `width` & ")": the row label or station
// prefix that opens most entries.  Callers add the blank after it.
QString bracketed(const QString &text, int width);

// The group header line: "( " & caption & " : " & selector text & " )".  The
// caption stands as given (labels carry their own spacing); the selector
// text is trimmed.
QString groupHeaderText(const QString &caption, const QString &selectorText);

class LineBuilder
{
public:
    using Sink = std::function<void(const QString &line)>;

    explicit LineBuilder(Sink sink);
    // Collects the written lines into `lines` (tests, documents built later).
    explicit LineBuilder(QStringList *lines);

    // Starts an entry list: k entries a line (k >= 1), further lines of the
    // block start with `indent`.  The pending line becomes `start` when one is
    // given (a block whose first line opens with a label), else the indent;
    // the entry counter becomes 1.
    void begin(int perLine, const QString &indent = QString(), const QString &start = QString());

    // Appends an entry to the pending line.  When the counter is a multiple
    // of k the line is written and starts again with the indent; otherwise
    // the separator (if any) follows the entry.  The counter then rises by 1.
    void addEntry(const QString &entry);

    // Text put after an entry that does not end its line (empty by default).
    void setSeparator(const QString &separator) { m_separator = separator; }

    // Appends text to the pending line without counting it as an entry.
    void append(const QString &text) { m_line += text; }

    // Writes the rest of the block: the pending line when it is longer than
    // what it was last reset to (empty, the indent or the block's start), so
    // entries that exactly filled the last line give no further line.  The
    // pending line is then reset.  Returns whether a line was written.
    bool writeRest();

    // The dump's form of the rest: written when it is not blank after
    // trimming.  The pending line is then emptied.
    bool writeRestIfNotBlank();

    // Writes the pending line as it stands, even when empty, and empties it.
    void writePending();

    // Writes one line of its own; the pending line is left as it is.
    void writeLine(const QString &line);

    // Writes the group header line and empties the pending line.
    void writeGroupHeader(const QString &caption, const QString &selectorText);

    // Replaces the pending line; the given text counts as its reset value.
    void setLine(const QString &text);

    const QString &line() const { return m_line; }
    int entryCount() const { return m_entryCount; }
    int perLine() const { return m_perLine; }
    const QString &indent() const { return m_indent; }
    int linesWritten() const { return m_written; }

private:
    void emitLine(const QString &line);

    Sink m_sink;
    QString m_line;
    QString m_indent;
    QString m_resetText;
    QString m_separator;
    int m_perLine = 1;
    int m_entryCount = 1;
    int m_written = 0;
};

} // namespace dravin
