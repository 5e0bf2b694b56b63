#pragma once

class QMainWindow;
class Ui_VELTRIXoptions;

// The generated form's setupUi and retranslateUi, compiled once here. uic
// makes them inline members of a 600 KB header, so every source calling
// them directly compiles its own copy: minutes each under the sanitizers.
// Call these instead; the record's widget pointers are used as they are.

// Builds the form's widgets on `window` and fills `ui` with them.
void setupForm(Ui_VELTRIXoptions *ui, QMainWindow *window);

// Sets the form's built-in texts again, as setupUi does.
void retranslateForm(Ui_VELTRIXoptions *ui, QMainWindow *window);
