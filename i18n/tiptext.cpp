/*
 * Finds a tip's text in two steps: tipText takes the record's own entry if there is one, and
 * otherwise passes the key to builtInTipText, which searches a constant table. Neither function
 * keeps any state, so they can be called in any order. The built-in text is converted from UTF-8
 * on each lookup.
 */
#include "tiptext.h"

#include "tipkeys.h"

#include <QLatin1String>

namespace {

// Both pointers refer to constants with static storage, so the table can be constexpr and needs no
// set-up at run time.
struct BuiltInTip
{
    const char *key;
    const char *text;
};

// The order of the rows carries no meaning. "\\n" puts a backslash and an "n" into the text, not a
// line break, and "%1" is a plain placeholder; both leave builtInTipText unchanged.
constexpr BuiltInTip kBuiltInTips[] = {
    {TipKey::SetKeyMap_hint1, "Bind a keyboard key"},
    {TipKey::SetKeyMap_hint, "Press the keyboard key to bind."},
    {TipKey::SetKeyMap_hint_btn1, "Cancel"},
    {TipKey::SetParam_hint, "The settings were saved."},
    {TipKey::SetParam_hint1, "Saving the settings failed or timed out."},
    {TipKey::SetParam_hint_btn, "OK"},
    {TipKey::ReadParam_hint1, "Reading the settings from the board failed; some values shown may not be the board's."},
    {TipKey::SwitchModeSuccess_hint, "The mode was switched."},
    {TipKey::SwitchModeFailure_hint, "Switching the mode timed out."},
    {TipKey::SwitchModeSuccess_hint_btn, "OK"},
    {TipKey::Upgrade_hint2, "The firmware upgrade is complete."},
    // Shown right after "1P" or "2P".
    {TipKey::Upgrade_hint3, " firmware upgrade failed."},
    {TipKey::Upgrade_hint4, "This firmware file cannot be used."},
    {TipKey::Upgrade_hint5_btn, "OK"},
    {TipKey::Tips_1P_Conflict, "Both boards are set as 1P. Please set the 1P and 2P roles again."},
    {TipKey::Tips_2P_Conflict, "Both boards are set as 2P. Please set the 1P and 2P roles again."},
    {TipKey::Tips_1P_2P_Conflict_Btn, "OK"},
    {TipKey::Tips_Blank_Conflict, "A board is set as neither 1P nor 2P. Please set the 1P and 2P roles again."},
    {TipKey::Tisp_1P_2P_Conflict_Btn, "OK"},
    {TipKey::SetDefault_hint1, "Restore all settings to the factory defaults?"},
    {TipKey::SetDefault_hint4, "Restore the defaults of these settings?"},
    {TipKey::SetTurntableWeight_hint1, "Restore the default turntable weight levels?"},
    {TipKey::SetDefault_hint_btn1, "OK"},
    {TipKey::SetDefault_hint_btn2, "Cancel"},
    {TipKey::SetBoardRole_hint1, "Press any key on the board that is to be 1P."},
    {TipKey::SetBoardRole_hint6, "Press any key on the board that is to be 2P."},
    {TipKey::SetBoardRole_hint3, "The 1P and 2P roles are set."},
    {TipKey::SetBoardRole_hint7, "Setting the 1P and 2P roles failed."},
    {TipKey::SetBoardRole_hint2, "Connect both boards to set the 1P and 2P roles."},
    // %1: the keys file.
    {TipKey::ProtocolKeys_hint,
     "No board can be used: the protocol keys are missing or invalid. Put handshakeKey, handshakeBlock, "
     "pollToken and firmwareFileKey into the [protocol] group of\\n%1\\nand start the program again."},
    {TipKey::ConnectBoard_hint, "Connecting the board failed or timed out."},
    // Shown right after "1P" or "2P".
    {TipKey::UpgradeNotBack_hint, " board has not connected again after its firmware upgrade; the result is shown once it does."},
    // %1: the access rule.
    {TipKey::BoardAccess_hint,
     "A controller was found but could not be opened: this user has no access to it. Install the access rule\\n%1\\n"
     "with the veltrixoptions package (or by hand, as the README says), then unplug the controller and plug it in "
     "again."},
    {TipKey::FactoryBoard_hint,
     "This board runs its factory firmware, which keeps no settings: nothing was sent. Upgrade its firmware to "
     "change its settings."},
};

// Compares the two counts only, so a new key needs both an entry in kAll and a row above. That the
// rows name the same keys as kAll has to be kept by hand.
static_assert(sizeof(kBuiltInTips) / sizeof(kBuiltInTips[0]) == TipKey::kAll.size(),
              "every tip key has a built-in text");

} // namespace

QString builtInTipText(const QString &key)
{
    // A linear search in which the first matching row wins.
    for (const BuiltInTip &tip : kBuiltInTips) {
        // The match is exact and case-sensitive: the keys starting with "Tips_1P_2P" and
        // "Tisp_1P_2P" are two separate rows.
        if (key == QLatin1String(tip.key))
            return QString::fromUtf8(tip.text);
    }
    return QString();
}

// A record that maps "Upgrade_hint5_btn" to an empty text gives an empty caption; a record without
// that key gives "OK".
QString tipText(const LanguageRecord &record, const QString &key)
{
    // contains/value, never operator[]: a lookup must not add the key.
    if (record.tipTexts.contains(key))
        return record.tipTexts.value(key);
    // A key found in neither place gives a null QString, which isEmpty() does not tell apart from
    // an empty text in the record.
    return builtInTipText(key);
}
