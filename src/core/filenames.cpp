#include "core/filenames.h"

#include "core/language.h"
#include "platform/dialogs/dialogs.h"

namespace dravin::app {

QString FileNameProblemText(system::FileNameProblem problem)
{
    using system::FileNameProblem;
    switch (problem) {
    case FileNameProblem::None: return {};
    case FileNameProblem::Missing: return GetLangText(2130);
    case FileNameProblem::NameNotReadable: return GetLangText(32266);
    case FileNameProblem::Folder: return GetLangText(32262);
    case FileNameProblem::Pipe: return GetLangText(32263);
    case FileNameProblem::Device: return GetLangText(32264);
    case FileNameProblem::Socket: return GetLangText(32265);
    case FileNameProblem::LinkLoop: return GetLangText(32270);
    case FileNameProblem::NameTooLong: return GetLangText(32271);
    case FileNameProblem::NoAccess: return GetLangText(32272);
    case FileNameProblem::Unreachable: return GetLangText(32273);
    case FileNameProblem::NoFolder: return GetLangText(32313);
    }
    return {};
}

bool FileNameUsable(const QString &path, bool forWriting, QWidget *parent, const QString &title)
{
    const system::FileNameProblem problem = system::CheckFileName(path, forWriting);
    if (problem == system::FileNameProblem::None)
        return true;
    dialogs::MsgBox(path + u'\n' + FileNameProblemText(problem), dialogs::Icon::Critical, dialogs::Buttons::Ok, title,
                    std::nullopt, parent);
    return false;
}

} // namespace dravin::app
