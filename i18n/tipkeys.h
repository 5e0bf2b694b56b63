#pragma once

#include <array>

// Message keys of the "Tips" element: every tip, dialog text and dialog
// button caption the program looks up. Spelled as the language packs spell
// them, "Tisp_1P_2P_Conflict_Btn" included.
namespace TipKey {

inline constexpr char SetKeyMap_hint1[] = "SetKeyMap_hint1";
inline constexpr char SetKeyMap_hint[] = "SetKeyMap_hint";
inline constexpr char SetKeyMap_hint_btn1[] = "SetKeyMap_hint_btn1";
inline constexpr char SetParam_hint[] = "SetParam_hint";
inline constexpr char SetParam_hint1[] = "SetParam_hint1";
inline constexpr char SetParam_hint_btn[] = "SetParam_hint_btn";
// Our own: a read of a board's settings missed blocks (the restore's read-back).
inline constexpr char ReadParam_hint1[] = "ReadParam_hint1";
inline constexpr char SwitchModeSuccess_hint[] = "SwitchModeSuccess_hint";
inline constexpr char SwitchModeFailure_hint[] = "SwitchModeFailure_hint";
inline constexpr char SwitchModeSuccess_hint_btn[] = "SwitchModeSuccess_hint_btn";
inline constexpr char Upgrade_hint2[] = "Upgrade_hint2";
inline constexpr char Upgrade_hint3[] = "Upgrade_hint3";
inline constexpr char Upgrade_hint4[] = "Upgrade_hint4";
inline constexpr char Upgrade_hint5_btn[] = "Upgrade_hint5_btn";
inline constexpr char Tips_1P_Conflict[] = "Tips_1P_Conflict";
inline constexpr char Tips_2P_Conflict[] = "Tips_2P_Conflict";
inline constexpr char Tips_1P_2P_Conflict_Btn[] = "Tips_1P_2P_Conflict_Btn";
inline constexpr char Tips_Blank_Conflict[] = "Tips_Blank_Conflict";
inline constexpr char Tisp_1P_2P_Conflict_Btn[] = "Tisp_1P_2P_Conflict_Btn";
inline constexpr char SetDefault_hint1[] = "SetDefault_hint1";
inline constexpr char SetDefault_hint4[] = "SetDefault_hint4";
inline constexpr char SetTurntableWeight_hint1[] = "SetTurntableWeight_hint1";
inline constexpr char SetDefault_hint_btn1[] = "SetDefault_hint_btn1";
inline constexpr char SetDefault_hint_btn2[] = "SetDefault_hint_btn2";
inline constexpr char SetBoardRole_hint1[] = "SetBoardRole_hint1";
inline constexpr char SetBoardRole_hint6[] = "SetBoardRole_hint6";
inline constexpr char SetBoardRole_hint3[] = "SetBoardRole_hint3";
inline constexpr char SetBoardRole_hint7[] = "SetBoardRole_hint7";
inline constexpr char SetBoardRole_hint2[] = "SetBoardRole_hint2";
// Our own: the protocol keys are missing or invalid (%1: the keys file).
inline constexpr char ProtocolKeys_hint[] = "ProtocolKeys_hint";
// Our own: a board that was listed could not be connected in time.
inline constexpr char ConnectBoard_hint[] = "ConnectBoard_hint";
// Our own: an upgraded board has not connected again when the wait for it
// ends; its result is told once it does (after "1P" or "2P").
inline constexpr char UpgradeNotBack_hint[] = "UpgradeNotBack_hint";
// Our own: a board was found that this user may not open (%1: the access rule).
inline constexpr char BoardAccess_hint[] = "BoardAccess_hint";
// Our own: an edit meets a board on factory firmware, which keeps no settings.
inline constexpr char FactoryBoard_hint[] = "FactoryBoard_hint";

inline constexpr std::array<const char *, 34> kAll = {
    SetKeyMap_hint1, SetKeyMap_hint, SetKeyMap_hint_btn1,
    SetParam_hint, SetParam_hint1, SetParam_hint_btn, ReadParam_hint1,
    SwitchModeSuccess_hint, SwitchModeFailure_hint, SwitchModeSuccess_hint_btn,
    Upgrade_hint2, Upgrade_hint3, Upgrade_hint4, Upgrade_hint5_btn,
    Tips_1P_Conflict, Tips_2P_Conflict, Tips_1P_2P_Conflict_Btn,
    Tips_Blank_Conflict, Tisp_1P_2P_Conflict_Btn,
    SetDefault_hint1, SetDefault_hint4, SetTurntableWeight_hint1,
    SetDefault_hint_btn1, SetDefault_hint_btn2,
    SetBoardRole_hint1, SetBoardRole_hint6, SetBoardRole_hint3,
    SetBoardRole_hint7, SetBoardRole_hint2, ProtocolKeys_hint,
    ConnectBoard_hint, UpgradeNotBack_hint, BoardAccess_hint, FactoryBoard_hint,
};

} // namespace TipKey
