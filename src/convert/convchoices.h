// What the conversion window knows and decides, without widgets: the
// source accepted behind its pass code (brought to the current schema on a
// copy), the target models and editions a source may go to, and the places
// of the cards of cabinet 0, slots 8-11.
#pragma once

#include "convert/convrun.h"
#include "platform/db/safety.h"

#include <QTemporaryDir>

#include <array>
#include <functional>
#include <memory>

namespace dravin::convert {

class ConvChoices {
public:
    ConvChoices();
    ~ConvChoices();

    // Model options of the window: captions, base kinds.
    static QString ModelName(int option);
    static QString EditionName(int index);   // "Standard", "Enhanced", "Hotel", "All"

    // "..." chose a file: 0 when it exists (its pass code is asked next),
    // else the text id of the message: 9151 when nothing has that name,
    // kTextSourceRefused (RefusalText() says why) when it is no file (a
    // folder, a pipe, a device).  The accepted source stays until the new
    // file's pass code is accepted.
    int16_t ChooseSource(const QString &chosen);
    const QString &PendingSource() const { return pending_; }

    // OK with a typed pass code: 0 when the source was accepted, else the
    // text id of the message.  Cancel keeps the source accepted before.
    // `versionUp` takes the checked copy of the source into use, whatever
    // its version, as File > Open takes a file (the real one is
    // files::BringUpOpenFile; tests put in their own); the run reads that
    // copy.
    // A source the file guards or the conversion refuse gives
    // kTextSourceRefused, and RefusalText() says why.
    int16_t Accept(const QString &typed);
    const QString &RefusalText() const { return refusal_; }
    void Cancel() { pending_.clear(); }
    std::function<bool(const QString &copy, int16_t version)> versionUp;
    // The time each statement on the source may take (tests shorten it).
    int sourceTimeLimitMs = db::kStatementTimeLimitMs;

    // The target choice.
    void ChooseOption(int option);
    void ChooseEdition(int index);

    // The card-move grid (rows 0-3 = source slots 8-11).
    struct CardRow {
        QString card;      // the card's name, or text 10000
        QString target;    // where it goes, or text 10000
        bool editable = false;
    };
    const std::array<CardRow, 4> &CardRows() const { return cards_; }
    QStringList PickList(int row) const;
    // A choice from the pick list: 0, or 9158 when another row already has
    // that place (the row keeps its earlier choice).
    int16_t ChooseCardTarget(int row, int pickIndex);

    // The state the run reads.
    bool HasSource() const { return !accepted_.isEmpty(); }
    const QString &SourceFile() const { return accepted_; }    // what lblSource shows
    int16_t SourceKind() const { return sourceKind_; }
    int16_t TargetKind() const { return targetKind_; }
    int KindIndex() const { return kindIndex_; }
    int ChosenOption() const { return option_; }
    bool OptionEnabled(int option) const { return enabled_[option]; }
    bool EditionEnabled() const { return editionEnabled_; }
    bool CardFrameVisible() const;
    QString Caption() const;   // the parts after text 220
    const std::vector<ConvCardMove> &CardMoves() const { return moves_; }

    // The run of Start on the accepted source.
    ConvResult Start(const QString &targetName, db::Database *layout, const QString &logPath,
                     const std::function<bool()> &confirmReplace, const std::function<void(int, int)> &progress);

private:
    // `source` is the accepted source (or its brought-up copy), open.
    void InitConvChoices(db::Database &source);
    void FillCardGrid(db::Database &source);
    QString sourcePart() const;
    QString targetPart() const;

    QString pending_;
    QString refusal_;
    QString accepted_;       // the file the user chose and whose pass code was accepted
    QString work_;           // the file the run reads: the copy of accepted_ taken into use
    std::unique_ptr<QTemporaryDir> copyDir_;
    int16_t sourceKind_ = 0;
    int16_t country_ = 0;
    QString countryName_;
    QString passCode_;
    int kindIndex_ = 0;
    int16_t targetKind_ = 0;
    int option_ = -1;
    std::array<bool, 6> enabled_{};
    bool editionEnabled_ = false;
    std::array<CardRow, 4> cards_;
    std::vector<ConvCardMove> moves_ = std::vector<ConvCardMove>(4);
    QList<int> sourceSlotsUsed_;   // slots of cabinet 0 with a card
    bool sourceHasCardMap_ = false;
};

} // namespace dravin::convert
