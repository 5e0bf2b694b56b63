#pragma once

#include "tipkeys.h"

#include <QtGlobal>

#include <optional>

// The restore buttons (defaultButtons, entry n - 1 for BtnDefaultLAll_n):
// what each asks the boards to restore and the question it asks first.
namespace RestoreTable {

struct Row
{
    quint8 selector = 0;          // defaultSelector, the CMD_SET_DEFAULT payload
    const char *questionKey = nullptr;
};

constexpr int kButtonCount = 11;
constexpr const char *kOkKey = TipKey::SetDefault_hint_btn1;
constexpr const char *kCancelKey = TipKey::SetDefault_hint_btn2;

// The row of entry 0 to 10; none outside.
std::optional<Row> rowOf(int entry);

} // namespace RestoreTable
