#pragma once

#include <QString>
#include <QValidator>
#include <functional>

namespace orvane {

class TextBox;

// Lets into a text box only the characters that `allowed` accepts. Typed characters that fail
// are left out one by one, so the key has no effect. A paste or a drop that holds any of them
// is refused whole, never silently shortened (a password would then not be the one the user
// meant). Either way a hint at the box says that something was left out and, in `takes`, what
// the box takes. Text the box already held when the filter was installed stays as it is, so a
// stored password with other characters is not changed behind the user's back.
class CharFilter : public QValidator {
public:
    CharFilter(TextBox* box, std::function<bool(QChar)> allowed, const QString& takes);
    State validate(QString& input, int& pos) const override;

private:
    void hint(const QString& text) const;

    TextBox* box_;
    std::function<bool(QChar)> allowed_;
    QString pastehint_, typehint_;
    mutable QString last_;
};

bool isasciiletter(QChar c);
bool isasciiletterordigit(QChar c);

// Installs a filter on `box` that keeps its current text.
void filterletters(TextBox* box);
void filterlettersanddigits(TextBox* box);

}  // namespace orvane
