// Compile-time checks on the generated form record. The main window keeps
// it as a plain member and relies on it holding nothing but widget pointers.
#include "ui_veltrixoptions.h"

#include <type_traits>

static_assert(!std::is_polymorphic<Ui_VELTRIXoptions>::value,
              "the form record has no virtual operations");
static_assert(std::is_standard_layout<Ui_VELTRIXoptions>::value,
              "the form record is a plain record");
static_assert(std::is_trivially_destructible<Ui_VELTRIXoptions>::value,
              "the form record owns nothing: the widgets belong to their parents");
static_assert(sizeof(Ui_VELTRIXoptions) % sizeof(QWidget *) == 0,
              "the form record holds widget pointers only");
