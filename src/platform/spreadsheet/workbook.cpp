#include "platform/spreadsheet/workbook.h"

#include "platform/spreadsheet/readerprotocol.h"
#include "platform/system/filename.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace dravin::spreadsheet {

namespace {

namespace rd = reader;
using Clock = std::chrono::steady_clock;

constexpr int kDefaultTimeoutMs = 60000;

QString &ReaderOverride()
{
    static QString path;
    return path;
}

int &ReaderTimeout()
{
    static int ms = 0;
    return ms;
}

// One run of the reader process: started with its arguments, read record by
// record, and always waited for (killed first when it is still running).
class ReaderRun {
public:
    ~ReaderRun() { stop(); }

    bool start(const QStringList &arguments, QString *error)
    {
        const QString program = Workbook::readerProgram();
        if (!QFileInfo(program).isExecutable()) {
            *error = QStringLiteral("The workbook reader %1 is missing.").arg(program);
            return false;
        }
        QVector<QByteArray> args{QFile::encodeName(program)};
        for (const QString &a : arguments)
            args << QFile::encodeName(a);
        QVector<char *> argv;
        for (QByteArray &a : args)
            argv << a.data();
        argv << nullptr;

        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            *error = QStringLiteral("The workbook reader cannot be started: %1.").arg(QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        const int rc = posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(fds[1]);
        if (rc != 0) {
            ::close(fds[0]);
            pid_ = -1;
            *error = QStringLiteral("The workbook reader cannot be started: %1.").arg(QString::fromLocal8Bit(strerror(rc)));
            return false;
        }
        fd_ = fds[0];
        const int ms = ReaderTimeout() > 0 ? ReaderTimeout() : kDefaultTimeoutMs;
        deadline_ = Clock::now() + std::chrono::milliseconds(ms);
        return true;
    }

    // The next record; false at the end of the output or on a fault (a
    // record too long, a partial record, the time limit), with `fault_`
    // saying which.
    bool next(char *tag, QByteArray *payload)
    {
        unsigned char head[5];
        if (!fill(head, sizeof head, true))
            return false;
        const uint32_t length = uint32_t(head[1]) | uint32_t(head[2]) << 8 | uint32_t(head[3]) << 16
            | uint32_t(head[4]) << 24;
        if (length > rd::kMaxRecord) {
            fault_ = QStringLiteral("The workbook reader wrote a record of %1 bytes.").arg(length);
            return false;
        }
        payload->resize(length);
        if (length && !fill(payload->data(), length, false))
            return false;
        *tag = static_cast<char>(head[0]);
        return true;
    }

    // Reads to the end of the output and waits for the reader; true when it
    // wrote nothing more and ended normally.
    bool finish()
    {
        char tag;
        QByteArray rest;
        if (next(&tag, &rest)) {
            fault_ = QStringLiteral("The workbook reader wrote past its end.");
            return false;
        }
        if (!fault_.isEmpty())
            return false;
        const int status = wait();
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            return true;
        fault_ = describe(status);
        return false;
    }

    // Ends the reader (when still running) and waits for it; its exit
    // status.
    int stop()
    {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
        if (pid_ <= 0)
            return status_;
        ::kill(pid_, SIGKILL);
        return reap(0);
    }

    const QString &fault() const { return fault_; }

    // Why the output ended before what was expected: a fault, or how the
    // reader ended.
    QString whyEnded()
    {
        if (!fault_.isEmpty() || !finish())
            return fault_;
        return QStringLiteral("The workbook reader's output ends early.");
    }

    static QString describe(int status)
    {
        if (WIFSIGNALED(status))
            return QStringLiteral("The workbook reader ended on signal %1.").arg(WTERMSIG(status));
        if (WIFEXITED(status))
            return QStringLiteral("The workbook reader ended with status %1.").arg(WEXITSTATUS(status));
        return QStringLiteral("The workbook reader ended abnormally.");
    }

private:
    bool fill(void *to, size_t size, bool endAllowed)
    {
        auto *p = static_cast<char *>(to);
        size_t got = 0;
        while (got < size) {
            if (!buffered_.isEmpty() && position_ < buffered_.size()) {
                const size_t n = std::min<size_t>(size - got, buffered_.size() - position_);
                memcpy(p + got, buffered_.constData() + position_, n);
                got += n;
                position_ += static_cast<int>(n);
                continue;
            }
            buffered_.resize(1 << 16);
            position_ = 0;
            const qint64 n = readSome(buffered_.data(), buffered_.size());
            if (n <= 0) {
                buffered_.clear();
                if (n == 0 && got == 0 && endAllowed)
                    return false;
                if (fault_.isEmpty())
                    fault_ = n == 0 ? QStringLiteral("The workbook reader's output ends inside a record.")
                                    : QStringLiteral("The workbook reader took too long.");
                return false;
            }
            buffered_.resize(static_cast<int>(n));
        }
        return true;
    }

    // Some bytes of the output; 0 at its end, -1 when the time is up.
    qint64 readSome(char *to, qint64 size)
    {
        if (fd_ < 0)
            return 0;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
            if (left <= 0)
                return -1;
            pollfd p{fd_, POLLIN, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(std::min<qint64>(left, 1000)));
            if (ready < 0 && errno != EINTR)
                return -1;
            if (ready <= 0)
                continue;
            const ssize_t n = ::read(fd_, to, static_cast<size_t>(size));
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            return n < 0 ? 0 : n;
        }
    }

    // Waits for a reader that closed its output, within the time limit: woken
    // by the kernel when it ends (a process descriptor), or by short pauses
    // where there is none.
    int wait()
    {
        ::close(fd_);
        fd_ = -1;
        int handle = -1;
#ifdef SYS_pidfd_open
        handle = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
#endif
        for (int pause = 50;; pause = std::min(pause * 2, 20000)) {
            const pid_t r = ::waitpid(pid_, &status_, WNOHANG);
            if (r == pid_ || (r < 0 && errno != EINTR)) {
                if (r != pid_)
                    status_ = -1;
                pid_ = -1;
                break;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
            if (left <= 0) {
                ::kill(pid_, SIGKILL);
                reap(0);
                break;
            }
            if (handle >= 0) {
                pollfd p{handle, POLLIN, 0};
                ::poll(&p, 1, static_cast<int>(std::min<qint64>(left, 1000)));
            } else {
                ::usleep(static_cast<useconds_t>(pause));
            }
        }
        if (handle >= 0)
            ::close(handle);
        return status_;
    }

    int reap(int options)
    {
        while (::waitpid(pid_, &status_, options) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return status_;
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    int status_ = -1;
    Clock::time_point deadline_;
    QByteArray buffered_;
    int position_ = 0;
    QString fault_;
};

QString RefusalText(const QByteArray &payload)
{
    const int code = payload.size() == 1 ? static_cast<uint8_t>(payload[0]) : 0;
    if (code == rd::NoSuchSheet)
        return QStringLiteral("The worksheet does not exist.");
    if (code == rd::SheetUnreadable)
        return QStringLiteral("The worksheet cannot be read.");
    return QStringLiteral("The file is not an Excel 97-2003 workbook (.xls).");
}

// Why the name of a workbook leads to nothing the reader can open; empty
// when it leads to a regular file.  A pipe or a device would hold the
// reader until its time is up.
QString NotAWorkbookFile(const QString &path)
{
    switch (system::CheckFileName(path)) {
    case system::FileNameProblem::None: return {};
    case system::FileNameProblem::Missing: return QStringLiteral("The file does not exist.");
    case system::FileNameProblem::NameNotReadable:
        return QStringLiteral("The file's name is not valid UTF-8 text: the file cannot be read by that name.");
    case system::FileNameProblem::LinkLoop:
    case system::FileNameProblem::NameTooLong:
    case system::FileNameProblem::NoAccess:
    case system::FileNameProblem::Unreachable:
        return QStringLiteral("No file can be reached by this name (a loop of links, a name too long, or a folder "
                              "that may not be searched).");
    default: return QStringLiteral("The name leads to a folder, a pipe, a device or a socket, not to a file.");
    }
}

uint32_t Word(const QByteArray &bytes, int at)
{
    uint32_t v = 0;
    for (int b = 0; b < 4; ++b)
        v |= uint32_t(static_cast<uint8_t>(bytes[at + b])) << (8 * b);
    return v;
}

} // namespace

std::optional<CellAddress> ParseCellAddress(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?([0-9]{1,7})$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int column = 0;
    for (const QChar c : m.captured(1).toUpper())
        column = column * 26 + (c.unicode() - 'A' + 1);
    const int row = m.captured(2).toInt();
    if (row < 1 || column < 1)
        return std::nullopt;
    return CellAddress{row - 1, column - 1};
}

QString NumberText(double value)
{
    if (!std::isfinite(value))
        return QString();
    if (std::fabs(value) < 1e15 && value == std::floor(value))
        return QString::number(static_cast<qint64>(value));
    QString text = QString::number(value, 'g', 15);
    return text;
}

QString Workbook::readerProgram()
{
    if (!ReaderOverride().isEmpty())
        return ReaderOverride();
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                     : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return dir + QStringLiteral("/dravin-xlsread");
}

void Workbook::setReaderProgram(const QString &path) { ReaderOverride() = path; }

void Workbook::setReaderTimeout(int milliseconds) { ReaderTimeout() = milliseconds; }

Workbook::~Workbook() = default;

std::unique_ptr<Workbook> Workbook::open(const QString &path, QString *error, ReadFailure *failure)
{
    auto fail = [&](const QString &why) -> std::unique_ptr<Workbook> {
        if (error)
            *error = why;
        if (failure)
            *failure = ReadFailure::Unreadable;
        return nullptr;
    };
    if (const QString why = NotAWorkbookFile(path); !why.isEmpty())
        return fail(why);
    ReaderRun run;
    QString why;
    if (!run.start({QStringLiteral("names"), path}, &why))
        return fail(why);
    std::unique_ptr<Workbook> book(new Workbook);
    book->path_ = path;
    char tag;
    QByteArray payload;
    for (;;) {
        if (!run.next(&tag, &payload))
            return fail(run.whyEnded());
        if (tag == rd::kEnd)
            break;
        if (tag == rd::kRefusal)
            return fail(RefusalText(payload));
        if (tag != rd::kSheetName || book->names_.size() >= 0xFFFF)
            return fail(QStringLiteral("The workbook reader wrote what it should not."));
        book->names_ << QString::fromUtf8(payload);
    }
    if (!run.finish())
        return fail(run.fault());
    if (failure)
        *failure = ReadFailure::None;
    return book;
}

std::optional<CellBlock> Workbook::readRange(const QString &sheet, const QString &first,
                                                        const QString &second, QString *error, ReadFailure *failure)
{
    if (!names_.contains(sheet)) {
        if (error)
            *error = QStringLiteral("The worksheet does not exist.");
        if (failure)
            *failure = ReadFailure::NoSheet;
        return std::nullopt;
    }
    return ReadWorkbookRange(path_, sheet, first, second, error, failure);
}

std::optional<CellBlock> ReadWorkbookRange(const QString &path, const QString &sheet, const QString &first,
                                           const QString &second, QString *error, ReadFailure *failure)
{
    auto fail = [&](ReadFailure kind, const QString &why) -> std::optional<CellBlock> {
        if (error)
            *error = why;
        if (failure)
            *failure = kind;
        return std::nullopt;
    };
    const auto a = ParseCellAddress(first);
    const auto b = ParseCellAddress(second);
    if (!a || !b)
        return fail(ReadFailure::BadAddress, QStringLiteral("A cell address is not valid."));
    if (const QString why = NotAWorkbookFile(path); !why.isEmpty())
        return fail(ReadFailure::Unreadable, why);
    rd::Rect asked;
    asked.top = std::min(a->row, b->row);
    asked.bottom = std::max(a->row, b->row);
    asked.left = std::min(a->column, b->column);
    asked.right = std::max(a->column, b->column);

    ReaderRun run;
    QString why;
    if (!run.start({QStringLiteral("cells"), path, sheet, QString::number(asked.top),
                    QString::number(asked.left), QString::number(asked.bottom), QString::number(asked.right)},
                   &why))
        return fail(ReadFailure::Unreadable, why);
    auto unreadable = [&](const QString &text) { return fail(ReadFailure::Unreadable, text); };
    auto garbage = [&] { return unreadable(QStringLiteral("The workbook reader wrote what it should not.")); };
    char tag;
    QByteArray payload;
    if (!run.next(&tag, &payload))
        return unreadable(run.whyEnded());
    if (tag == rd::kRefusal) {
        const bool noSheet = payload.size() == 1 && static_cast<uint8_t>(payload[0]) == rd::NoSuchSheet;
        return fail(noSheet ? ReadFailure::NoSheet : ReadFailure::Unreadable, RefusalText(payload));
    }
    if (tag != rd::kUsedArea || payload.size() != 8)
        return garbage();
    // The clipped rectangle is worked out here as well, so that a reader
    // gone wrong cannot make the tool hold more than it asked for; its size
    // is checked before any cell is read.
    const rd::Rect r = rd::ClipToUsedArea(asked, Word(payload, 0), Word(payload, 4));
    if (r.rows() > rd::kMaxRows)
        return fail(ReadFailure::TooManyRows,
                    QStringLiteral("The rectangle has %1 rows of cells; at most %2 are read at a time.")
                        .arg(r.rows()).arg(rd::kMaxRows));
    if (r.rows() * r.columns() > rd::kMaxCells)
        return unreadable(QStringLiteral("The worksheet claims %1 columns of cells.").arg(Word(payload, 4)));

    // The cells are held as they come, an empty one taking no room.
    CellBlock cells(int(r.rows()), int(r.columns()));
    while (!cells.complete()) {
        if (!run.next(&tag, &payload))
            return unreadable(run.whyEnded());
        bool placed = false;
        switch (tag) {
        case rd::kEmptyCell:
            placed = payload.isEmpty() && cells.addEmpty();
            break;
        case rd::kEmptyRun:
            placed = payload.size() == 4 && Word(payload, 0) > 0 && cells.addEmpty(Word(payload, 0));
            break;
        case rd::kIntCell:
            placed = payload.size() == 4
                && cells.addText(QString::number(static_cast<int32_t>(Word(payload, 0))).toUtf8());
            break;
        case rd::kDoubleCell: {
            double v = 0;
            if (payload.size() == 8)
                memcpy(&v, payload.constData(), sizeof v);
            placed = payload.size() == 8 && cells.addText(NumberText(v).toUtf8());
            break;
        }
        case rd::kTextCell:
            if (cells.textBytes() + payload.size() > qint64(rd::kMaxTextBytes))
                return unreadable(QStringLiteral("The cells hold more text than a read takes."));
            placed = cells.addText(payload);
            break;
        case rd::kSharedText:
            placed = payload.size() == 4 && cells.addShared(Word(payload, 0));
            break;
        default:
            break;
        }
        if (!placed)
            return garbage();
    }
    if (!run.next(&tag, &payload) || tag != rd::kEnd || !payload.isEmpty())
        return run.fault().isEmpty() ? garbage() : unreadable(run.fault());
    if (!run.finish())
        return unreadable(run.fault());
    if (failure)
        *failure = ReadFailure::None;
    return cells;
}

} // namespace dravin::spreadsheet
