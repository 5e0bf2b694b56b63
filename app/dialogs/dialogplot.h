#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class DialogPlot;
}

// A test dialog with one empty chart, a clear button and a 1P/2P selector;
// nothing is plotted and its controls do nothing yet. Reached only from the
// window's hidden test button.
class DialogPlot : public QDialog
{
    Q_OBJECT

public:
    explicit DialogPlot(QWidget *parent = nullptr);
    ~DialogPlot() override;

private:
    std::unique_ptr<Ui::DialogPlot> ui;
};
