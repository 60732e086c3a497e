// The real dialog service: Qt's message box, input dialog, file dialog and
// colour dialog.  Texts are shown as plain text, never as rich text: a
// message often quotes a file name, a cell or an exchange reply, and those
// must not be read as markup.
#include "widgets/install.h"

#include "platform/dialogs/dialogs.h"
#include "platform/settings/settings.h"
#include "platform/system/filename.h"
#include "widgets/titlewidth.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLocale>
#include <QStyleOptionViewItem>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QStyle>
#include <QVBoxLayout>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSpacerItem>
#include <QList>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>
#include <QLayout>

namespace dravin::dialogs {

namespace {

const QString kApplicationName = QStringLiteral("Dravin");

QWidget *ownerOf(QWidget *parent)
{
    return parent ? parent : QApplication::activeWindow();
}

QMessageBox::StandardButton standardButton(Answer answer)
{
    switch (answer) {
    case Answer::Ok:
        return QMessageBox::Ok;
    case Answer::Cancel:
        return QMessageBox::Cancel;
    case Answer::Yes:
        return QMessageBox::Yes;
    case Answer::No:
        return QMessageBox::No;
    case Answer::Retry:
        return QMessageBox::Retry;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon messageIcon(Icon icon)
{
    switch (icon) {
    case Icon::None:
        return QMessageBox::NoIcon;
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// The style's picture for a message box's icon, as the message boxes show it.
QStyle::StandardPixmap stylePicture(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Question:
        return QStyle::SP_MessageBoxQuestion;
    case QMessageBox::Warning:
        return QStyle::SP_MessageBoxWarning;
    case QMessageBox::Critical:
        return QStyle::SP_MessageBoxCritical;
    case QMessageBox::NoIcon:
    case QMessageBox::Information:
        break;
    }
    return QStyle::SP_MessageBoxInformation;
}

QStringList linesOf(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t.split(u'\n');
}

// Whether a text is too long for a message box on this screen: a box as
// tall as its lines would leave its buttons out of reach.
bool tooTallForABox(const QStringList &lines, const QFont &font, const QScreen *screen)
{
    const int room = screen ? screen->availableGeometry().height() : 600;
    return static_cast<qint64>(lines.size()) * QFontMetrics(font).lineSpacing() > room / 2;
}

// The access key of a button's text ('&' before it), or a null character.
QChar accessKeyOf(const QString &text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] != u'&')
            return text[i + 1].toUpper();
        ++i;   // "&&" is a plain '&'
    }
    return {};
}

// Gives `button` an access key when its text has none (the toolkit's Cancel
// has none in any language): the first letter of its text that no other
// button of the box uses, else, for a text without such a letter (as in
// Korean), the first free letter of `english` in brackets behind it, as the
// toolkit's own Yes and No read there.
void giveAccessKey(QAbstractButton *button, const QList<QAbstractButton *> &box, const QString &english)
{
    const QString text = button->text();
    if (text.isEmpty() || !accessKeyOf(text).isNull())
        return;
    QList<QChar> used;
    for (const QAbstractButton *other : box)
        if (other != button)
            used << accessKeyOf(other->text());
    const auto usable = [&used](QChar c) {
        return c.unicode() < 128 && c.isLetterOrNumber() && !used.contains(c.toUpper());
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (usable(text[i])) {
            button->setText(text.left(i) + u'&' + text.mid(i));
            return;
        }
    }
    for (const QChar c : english) {
        if (usable(c)) {
            button->setText(text + QStringLiteral("(&") + c.toUpper() + u')');
            return;
        }
    }
}

// A long message: its opening lines (up to the first blank line, at most
// kHeadLines) above a scrollable details area with the whole text, in a
// box that fits the screen.
constexpr int kHeadLines = 6;
constexpr int kDetailsLines = 16;

Answer longMessage(const MessageRequest &request, const QStringList &lines, QWidget *owner)
{
    QDialog box(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    box.setObjectName(QStringLiteral("longMessage"));
    box.setWindowTitle(request.title.isEmpty() ? kApplicationName : request.title);
    QStringList head;
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty() || head.size() == kHeadLines)
            break;
        head << line;
    }
    auto *layout = new QVBoxLayout(&box);
    auto *top = new QHBoxLayout;
    const QMessageBox::Icon icon = messageIcon(request.icon);
    if (icon != QMessageBox::NoIcon) {
        auto *picture = new QLabel(&box);
        const int size = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
        picture->setPixmap(box.style()->standardIcon(stylePicture(icon), nullptr, &box)
                               .pixmap(QSize(size, size), box.devicePixelRatio()));
        picture->setAlignment(Qt::AlignTop);
        top->addWidget(picture);
    }
    auto *text = new QLabel(&box);
    text->setObjectName(QStringLiteral("headText"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setText(head.join(u'\n'));
    top->addWidget(text, 1);
    layout->addLayout(top);
    auto *details = new QPlainTextEdit(&box);
    details->setObjectName(QStringLiteral("details"));
    details->setReadOnly(true);
    details->setLineWrapMode(QPlainTextEdit::NoWrap);
    details->setPlainText(lines.join(u'\n'));
    const QFontMetrics fm(details->font());
    details->setMinimumHeight(fm.lineSpacing() * kDetailsLines);
    details->setMinimumWidth(fm.averageCharWidth() * 60);
    layout->addWidget(details, 1);

    auto *buttonBox = new QDialogButtonBox(&box);
    const QList<Answer> offered = answersOf(request.buttons);
    QList<QPair<QAbstractButton *, Answer>> buttons;
    const Answer preferred = defaultAnswer(request);
    for (Answer answer : offered) {
        QPushButton *b = buttonBox->addButton(static_cast<QDialogButtonBox::StandardButton>(standardButton(answer)));
        QObject::connect(b, &QPushButton::clicked, &box, &QDialog::accept);
        b->setDefault(answer == preferred);
        buttons.append({b, answer});
    }
    if (QAbstractButton *cancel = buttonBox->button(QDialogButtonBox::Cancel))
        giveAccessKey(cancel, buttonBox->buttons(), QStringLiteral("Cancel"));
    layout->addWidget(buttonBox);
    QAbstractButton *clicked = nullptr;
    QObject::connect(buttonBox, &QDialogButtonBox::clicked, &box, [&clicked](QAbstractButton *b) { clicked = b; });

    // At most two thirds of the screen, whatever the text.
    box.adjustSize();
    if (const QScreen *screen = box.screen()) {
        const QRect room = screen->availableGeometry();
        box.resize(qMin(box.width(), room.width() * 2 / 3), qMin(box.height(), room.height() * 2 / 3));
    }
    for (const auto &[button, answer] : buttons)
        if (answer == preferred)
            button->setFocus();
    const bool waiting = QApplication::overrideCursor() != nullptr;
    if (waiting)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    if (waiting)
        QApplication::restoreOverrideCursor();
    for (const auto &[button, answer] : buttons)
        if (button == clicked)
            return answer;
    return dismissAnswer(request.buttons);
}

// The file dialogs remember the size the user last gave them.
const QString kSizeSection = QStringLiteral("FORMDEF");
const QString kSizeWidth = QStringLiteral("FILEDIALOG_WIDTH");
const QString kSizeHeight = QStringLiteral("FILEDIALOG_HEIGHT");

// The width a cell of `view` takes to show `text` whole, in the view's font
// and style; with `icon`, beside an icon of the view's size.
int cellWidth(const QAbstractItemView &view, const QString &text, bool icon = false)
{
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.font = view.font();
    option.fontMetrics = QFontMetrics(view.font());
    option.text = text;
    option.features = QStyleOptionViewItem::HasDisplay;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    if (icon) {
        option.features |= QStyleOptionViewItem::HasDecoration;
        option.decorationSize = view.iconSize().isValid()
                                    ? view.iconSize()
                                    : QSize(1, 1) * view.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &view);
    }
    return view.style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), &view).width();
}

// Widens the columns of the detail view to what they show in `folder` (its
// first entries, as the dialog's model words them: the names with their
// icons, the locale's sizes and short dates, the icon provider's types)
// and to a wide sample of each, so that they are readable at any font.
void fitColumns(const QFileDialog &dialog, QTreeView &view, const QString &folder)
{
    constexpr int kNameColumn = 0;
    constexpr int kSizeColumn = 1;
    constexpr int kTypeColumn = 2;
    constexpr int kDateColumn = 3;
    constexpr int kEntriesMeasured = 200;
    const QLocale locale = QLocale::system();
    QFileIconProvider fallback;
    const QAbstractFileIconProvider *types = dialog.iconProvider() ? dialog.iconProvider() : &fallback;

    QStringList shown[4];
    shown[kSizeColumn] << locale.formattedDataSize(1023 * 1024 + 1013);
    shown[kTypeColumn] << types->type(QFileInfo(folder));
    for (const int month : {9, 12})
        for (const int hour : {10, 22})
            shown[kDateColumn] << locale.toString(QDateTime(QDate(2028, month, 28), QTime(hour, 58, 58)),
                                                  QLocale::ShortFormat);
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                                             QDir::DirsFirst | QDir::Name);
    for (const QFileInfo &entry : entries.mid(0, kEntriesMeasured)) {
        shown[kNameColumn] << entry.fileName();
        if (entry.isFile())
            shown[kSizeColumn] << locale.formattedDataSize(entry.size());
        shown[kTypeColumn] << types->type(entry);
        shown[kDateColumn] << locale.toString(entry.lastModified(), QLocale::ShortFormat);
    }
    QHeaderView *header = view.header();
    for (const int column : {kNameColumn, kSizeColumn, kTypeColumn, kDateColumn}) {
        if (column >= header->count())
            continue;
        int width = qMax(header->sectionSize(column), header->sectionSizeHint(column));
        // A name stands beside its icon, indented when the view draws
        // branches.
        const int indent = column == kNameColumn && view.rootIsDecorated() ? view.indentation() : 0;
        for (const QString &text : shown[column])
            width = qMax(width, indent + cellWidth(view, text, column == kNameColumn));
        header->resizeSection(column, width);
    }
}

// Opens a file dialog at the size the user last gave it, or else at one
// that shows its detail view's columns (name, size, type, date) whole,
// within the screen; the columns are fitted to what they show first.  Only
// the toolkit's own dialog has columns to show; a desktop's dialog keeps
// its own size.
void sizeFileDialog(QFileDialog &dialog, const QString &folder)
{
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!view)
        return;
    fitColumns(dialog, *view, folder);
    const QSize room = dialog.screen() ? dialog.screen()->availableGeometry().size() * 9 / 10 : QSize(4096, 4096);
    QSize size(settings::get(kSizeSection, kSizeWidth).value_or(QString()).toInt(),
               settings::get(kSizeSection, kSizeHeight).value_or(QString()).toInt());
    if (size.width() <= 0 || size.height() <= 0) {
        // The columns with the view's frame and scroll bar, the places
        // beside them, the splitter between and the dialog's margins.
        const QWidget *places = dialog.findChild<QWidget *>(QStringLiteral("sidebar"));
        QHeaderView *header = view->header();
        const int columns = header->length() + 2 * view->frameWidth()
                            + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
        const QMargins margins = dialog.layout() ? dialog.layout()->contentsMargins() : QMargins();
        int width = columns + (places ? places->sizeHint().width() : 0) + margins.left() + margins.right()
                    + dialog.style()->pixelMetric(QStyle::PM_SplitterWidth, nullptr, &dialog) + 24;
        // On a narrow screen the name column gives up room first (down to
        // some twenty characters), so that the others stay whole.
        const int nameFloor = view->fontMetrics().averageCharWidth() * 20;
        const int giveUp = qBound(0, width - room.width(), qMax(0, header->sectionSize(0) - nameFloor));
        header->resizeSection(0, header->sectionSize(0) - giveUp);
        width -= giveUp;
        size = QSize(width, qMax(dialog.sizeHint().height(), width * 3 / 5));
    }
    dialog.resize(size.boundedTo(room));
}

// Keeps the size the user gave the dialog; one it merely opened at is
// worked out again the next time, for the fonts and files of that time.
void keepFileDialogSize(const QFileDialog &dialog, const QSize &opened)
{
    if (!dialog.findChild<QTreeView *>(QStringLiteral("treeView")) || dialog.size() == opened)
        return;
    settings::set(kSizeSection, kSizeWidth, QString::number(dialog.width()));
    settings::set(kSizeSection, kSizeHeight, QString::number(dialog.height()));
}

// The folder a file dialog starts in: the one asked for, or the nearest
// one above it that exists (the dialog would take a missing folder's name
// for the file's name).
QString existingFolder(const QString &folder)
{
    if (folder.isEmpty())
        return folder;
    QDir dir(QFileInfo(folder).absoluteFilePath());
    while (!dir.exists() && !dir.isRoot())
        dir.setPath(QFileInfo(dir.path()).absolutePath());
    return dir.path();
}

// The toolkit's own file dialog reads a double quote in its name box as
// the start of one of several names, each between quotes, and gives back
// only what stands between two quotes, in the folder it shows: a name typed
// as `Branch "West".qzd` would come back as "West", another file.  Each
// dialog here takes one file, so a name with a quote is taken whole, as
// typed, relative to the folder shown unless it is a whole path.  A name
// that leads to a folder opens that folder, as any name does.  The toolkit
// also reads a leading "~" as the home folder (of the user named after it)
// when no file of the name lies in the folder shown; a name here is a file
// name as typed, so a name that begins with "~" is taken whole the same
// way: "~/x.qzd" is the file x.qzd in the folder "~" of the folder shown.
class OneNameFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    // The name taken as typed, or a listed name that leads to no file
    // because its bytes are not UTF-8 (see accept); empty when the
    // toolkit's reading of the name box stands (no quote in it, or a
    // desktop's own dialog).
    const QString &typedPath() const { return typedPath_; }

    // Keeps the dialog's OK button open to a name with quotes, which the
    // toolkit may take for no name at all.  Called once its widgets are
    // made, so that this runs after the toolkit's own check of the name.
    void keepOkForQuotedNames()
    {
        QLineEdit *box = nameBox();
        auto *buttons = findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        if (!box || !buttons)
            return;
        QObject::connect(box, &QLineEdit::textChanged, this, [this, buttons](const QString &text) {
            if (!takenWhole(text))
                return;
            if (QPushButton *ok = buttons->button(acceptMode() == AcceptSave ? QDialogButtonBox::Save
                                                                             : QDialogButtonBox::Open))
                ok->setEnabled(true);
        });
    }

    void accept() override
    {
        QLineEdit *box = nameBox();
        const QString typed = box ? box->text() : QString();
        if (!takenWhole(typed)) {
            // A file whose name's bytes are not UTF-8 is listed with the
            // replacement character in their place, a name that leads to no
            // file: the toolkit would say only that no such file is found.
            // The name is given back, and the command's own check of it says
            // why the file cannot be read by it.
            const QStringList chosen = selectedFiles();
            if (fileMode() == ExistingFile && chosen.size() == 1
                && system::CheckFileName(chosen.first()) == system::FileNameProblem::NameNotReadable) {
                typedPath_ = chosen.first();
                QDialog::accept();
                return;
            }
            QFileDialog::accept();
            return;
        }
        const QString path = directory().absoluteFilePath(typed);
        const QFileInfo info(path);
        if (info.isDir()) {
            setDirectory(info.absoluteFilePath());
            box->clear();
            return;
        }
        if (fileMode() == ExistingFile && !info.exists()) {
            QMessageBox::warning(this, windowTitle(),
                                 QFileDialog::tr("%1\nFile not found.\nPlease verify the correct file name was given.")
                                     .arg(QDir::toNativeSeparators(path)));
            return;
        }
        if (acceptMode() == AcceptSave && info.exists() && !testOption(DontConfirmOverwrite)
            && QMessageBox::warning(this, windowTitle(),
                                    QFileDialog::tr("%1 already exists.\nDo you want to replace it?")
                                        .arg(QDir::toNativeSeparators(path)),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                   != QMessageBox::Yes)
            return;
        typedPath_ = path;
        QDialog::accept();
    }

private:
    // A name the toolkit would not take as typed: one with a quote, or one
    // that begins with "~".
    static bool takenWhole(const QString &typed) { return typed.contains(u'"') || typed.startsWith(u'~'); }
    QLineEdit *nameBox() const { return findChild<QLineEdit *>(QStringLiteral("fileNameEdit")); }

    QString typedPath_;
};

class QtDialogs : public DialogService {
public:
    Answer message(const MessageRequest &request, QWidget *parent) override
    {
        const QStringList lines = linesOf(request.text);
        QWidget *owner = ownerOf(parent);
        const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
        if (tooTallForABox(lines, owner ? owner->font() : QApplication::font(), screen))
            return longMessage(request, lines, owner);
        QMessageBox box(owner);
        // A fixed box: a title and a close button, no minimise or maximise.
        box.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                           | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        box.setTextFormat(Qt::PlainText);
        box.setText(request.text);
        box.setWindowTitle(request.title.isEmpty() ? kApplicationName : request.title);
        box.setIcon(messageIcon(request.icon));
        if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
            grid->addItem(new QSpacerItem(widgets::TitleWidth(box, box.windowTitle()), 0, QSizePolicy::Minimum),
                          grid->rowCount(), 0, 1, grid->columnCount());

        const QList<Answer> offered = answersOf(request.buttons);
        QList<QPair<QAbstractButton *, Answer>> buttons;
        for (Answer answer : offered)
            buttons.append({box.addButton(standardButton(answer)), answer});
        QList<QAbstractButton *> all;
        for (const auto &[button, answer] : buttons)
            all << button;
        if (QAbstractButton *cancel = box.button(QMessageBox::Cancel))
            giveAccessKey(cancel, all, QStringLiteral("Cancel"));
        box.setDefaultButton(standardButton(defaultAnswer(request)));
        const Answer dismissed = dismissAnswer(request.buttons);
        box.setEscapeButton(box.button(standardButton(dismissed)));

        // A wait cursor of the operation that asks does not hide the
        // question: the arrow shows while the box waits for an answer.
        const bool waiting = QApplication::overrideCursor() != nullptr;
        if (waiting)
            QApplication::setOverrideCursor(Qt::ArrowCursor);
        box.exec();
        if (waiting)
            QApplication::restoreOverrideCursor();
        const QAbstractButton *clicked = box.clickedButton();
        for (const auto &[button, answer] : buttons)
            if (button == clicked)
                return answer;
        return dismissed;
    }

    std::optional<QString> input(const QString &prompt, const QString &title,
                                 const QString &defaultText, QWidget *parent) override
    {
        QInputDialog dialog(ownerOf(parent));
        dialog.setInputMode(QInputDialog::TextInput);
        dialog.setWindowTitle(title.isEmpty() ? kApplicationName : title);
        dialog.setLabelText(prompt);
        for (QLabel *label : dialog.findChildren<QLabel *>())
            label->setTextFormat(Qt::PlainText);
        dialog.setTextValue(defaultText);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue();
    }

    std::optional<QString> file(const FileRequest &request, QWidget *parent) override
    {
        const QString folder = existingFolder(request.folder);
        OneNameFileDialog dialog(ownerOf(parent), request.title, folder, request.filter);
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(request.save || !request.mustExist ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
        if (!request.fileName.isEmpty())
            dialog.selectFile(request.fileName);
        sizeFileDialog(dialog, folder);
        dialog.keepOkForQuotedNames();
        const QSize opened = dialog.size();
        const int result = dialog.exec();
        keepFileDialogSize(dialog, opened);
        if (result != QDialog::Accepted)
            return std::nullopt;
        if (!dialog.typedPath().isEmpty())
            return dialog.typedPath();
        const QStringList chosen = dialog.selectedFiles();
        if (chosen.isEmpty() || chosen.first().isEmpty())
            return std::nullopt;
        return chosen.first();
    }

    std::optional<QColor> colour(const QColor &initial, const QString &title, QWidget *parent) override
    {
        const QColor chosen = QColorDialog::getColor(initial, ownerOf(parent), title);
        if (!chosen.isValid())
            return std::nullopt;
        return chosen;
    }
};

} // namespace

void InstallRealDialogs()
{
    setRealService(std::make_unique<QtDialogs>());
}

} // namespace dravin::dialogs
