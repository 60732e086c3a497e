// Access keys of menu entries: each entry of a menu has a key of its own,
// the letter that chooses it while the menu is open.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

class QWidget;

namespace dravin::widgets {

// The access key of a caption: the character after its first lone '&' ("&&"
// shows an ampersand), upper-cased; a null character when it has none.
QChar AccessKeyOf(const QString &caption);

// The captions of one menu's entries, in order, each caption without a key
// given one that no other entry has; the captions that have one keep it.
// The key is the first letter or digit of the caption not yet taken, marked
// where it stands, so the words read as before.  A caption with none free
// that a keyboard types directly (Hangul, Chinese and Japanese characters
// come through an input method) is followed by the first free Latin letter
// or digit in parentheses, as the Korean texts write their keys: "(&A)",
// before a closing "...".  Captions are handed out keys in menu order.
//
// Entries that share a key are kept as they are where they never show
// together (a menu whose state shows one or the other); in a menu that
// shows them together (a toolkit's menu, whose translation may give two
// entries one key) each after the first takes a free key as a caption
// without one does, its old one dropped.
enum class SharedKeys { Kept, Replaced };
QStringList WithAccessKeys(const QStringList &captions, SharedKeys shared = SharedKeys::Kept);

// Gives each entry of a menu or a menu bar, and of the menus under it, that
// has no access key one of its own (WithAccessKeys); separators aside.
void GiveAccessKeys(QWidget *menu, SharedKeys shared = SharedKeys::Kept);

} // namespace dravin::widgets
