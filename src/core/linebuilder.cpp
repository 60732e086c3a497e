#include "core/linebuilder.h"

#include <algorithm>

namespace dravin {

QString padLeft(const QString &text, int width)
{
    return text.leftJustified(std::max(width, 0), QLatin1Char(' '), false);
}

QString padRight(const QString &text, int width)
{
    return text.rightJustified(std::max(width, 0), QLatin1Char(' '), false);
}

QString bracketed(const QString &text, int width)
{
    return QLatin1Char('(') + padRight(text, width) + QLatin1Char(')');
}

QString groupHeaderText(const QString &caption, const QString &selectorText)
{
    return QStringLiteral("( ") + caption + QStringLiteral(" : ") + selectorText.trimmed() + QStringLiteral(" )");
}

LineBuilder::LineBuilder(Sink sink)
    : m_sink(std::move(sink))
{
}

LineBuilder::LineBuilder(QStringList *lines)
    : m_sink([lines](const QString &line) { lines->append(line); })
{
}

void LineBuilder::begin(int perLine, const QString &indent, const QString &start)
{
    m_perLine = std::max(perLine, 1);
    m_indent = indent;
    m_line = start.isNull() ? indent : start;
    m_resetText = m_line;
    m_entryCount = 1;
}

void LineBuilder::addEntry(const QString &entry)
{
    m_line += entry;
    if (m_entryCount % m_perLine == 0) {
        emitLine(m_line);
        m_line = m_indent;
        m_resetText = m_indent;
    } else {
        m_line += m_separator;
    }
    ++m_entryCount;
}

bool LineBuilder::writeRest()
{
    const bool write = m_line.size() > m_resetText.size();
    if (write)
        emitLine(m_line);
    m_line = m_indent;
    m_resetText = m_indent;
    return write;
}

bool LineBuilder::writeRestIfNotBlank()
{
    const bool write = !m_line.trimmed().isEmpty();
    if (write)
        emitLine(m_line);
    m_line.clear();
    m_resetText.clear();
    return write;
}

void LineBuilder::writePending()
{
    emitLine(m_line);
    m_line.clear();
    m_resetText.clear();
}

void LineBuilder::writeLine(const QString &line)
{
    emitLine(line);
}

void LineBuilder::writeGroupHeader(const QString &caption, const QString &selectorText)
{
    emitLine(groupHeaderText(caption, selectorText));
    m_line.clear();
    m_resetText.clear();
}

void LineBuilder::setLine(const QString &text)
{
    m_line = text;
    m_resetText = text;
}

void LineBuilder::emitLine(const QString &line)
{
    ++m_written;
    if (m_sink)
        m_sink(line);
}

} // namespace dravin
