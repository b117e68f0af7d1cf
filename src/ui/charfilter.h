#pragma once

#include <QValidator>
#include <functional>

class QLineEdit;

namespace orvane {

// Lets into a text box only the characters that `allowed` accepts, whether typed, pasted,
// dropped or entered through an input method: each new character that fails is left out.
// Text the box already held when the filter was installed stays as it is, so a stored
// password with other characters is not changed behind the user's back.
class CharFilter : public QValidator {
public:
    CharFilter(QLineEdit* box, std::function<bool(QChar)> allowed);
    State validate(QString& input, int& pos) const override;

private:
    std::function<bool(QChar)> allowed_;
    mutable QString last_;
};

bool isasciiletter(QChar c);
bool isasciiletterordigit(QChar c);

// Installs a filter on `box` that keeps its current text.
void filterletters(QLineEdit* box);
void filterlettersanddigits(QLineEdit* box);

}  // namespace orvane
