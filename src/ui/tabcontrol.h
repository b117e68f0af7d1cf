#pragma once

#include <QTabWidget>

namespace orvane {

// A tab control whose pages place their controls relative to the tab control's own top-left
// corner, tab strip included, as the layouts of this program are drawn; where the page
// itself begins depends on the style and the font.
class TabControl : public QTabWidget {
public:
    explicit TabControl(QWidget* parent);

    // Places a control of one of the pages; left and top are twips within the tab control.
    static void place(QWidget* control, int left, int top, int width, int height);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void arrange();
};

}  // namespace orvane
