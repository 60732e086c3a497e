// The toolkit's own texts (the buttons of message boxes and of the file
// and print dialogs) in the language of the tool: Qt's translations, from
// the folder the Qt installation keeps them in, are loaded beside the
// tool's own language database.
#pragma once

#include <QString>
#include <cstdint>

namespace dravin::app {

// The locale name of a language index (0 English, 1 Korean, 2 German,
// 3 Portuguese, 4 Norwegian, 5 Danish, 6 Dutch, 7 Italian, 8 Spanish,
// 9 Swedish, 10 Russian); English for any other index.
QString LocaleNameOf(uint8_t langIndex);

// Installs Qt's translation of the language in place of the one installed
// before (none for English): every file the installation holds for the
// language, older ones included.  Returns false when the language needs one
// and none is installed on this machine; the toolkit's texts then stay
// English.
bool InstallToolkitTranslation(uint8_t langIndex);

} // namespace dravin::app
