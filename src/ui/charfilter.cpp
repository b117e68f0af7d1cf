#include "ui/charfilter.h"

#include <QLineEdit>
#include <algorithm>

namespace orvane {

CharFilter::CharFilter(QLineEdit* box, std::function<bool(QChar)> allowed)
    : QValidator(box), allowed_(std::move(allowed)), last_(box->text()) {}

QValidator::State CharFilter::validate(QString& input, int& pos) const {
    // The new characters are what stands between the text the box had and the part at
    // either end that it still shares with it.
    qsizetype prefix = 0;
    const qsizetype shortest = std::min(input.size(), last_.size());
    while (prefix < shortest && input[prefix] == last_[prefix]) ++prefix;
    qsizetype suffix = 0;
    while (suffix < shortest - prefix &&
           input[input.size() - 1 - suffix] == last_[last_.size() - 1 - suffix])
        ++suffix;

    QString result = input.left(prefix);
    int newpos = pos;
    for (qsizetype i = prefix; i < input.size() - suffix; ++i) {
        if (allowed_(input[i]))
            result += input[i];
        else if (i < pos)
            --newpos;
    }
    result += input.right(suffix);
    input = result;
    pos = std::clamp(newpos, 0, static_cast<int>(input.size()));
    last_ = input;
    return Acceptable;
}

bool isasciiletter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool isasciiletterordigit(QChar c) {
    const char16_t u = c.unicode();
    return isasciiletter(c) || (u >= '0' && u <= '9');
}

void filterletters(QLineEdit* box) {
    box->setValidator(new CharFilter(box, isasciiletter));
}

void filterlettersanddigits(QLineEdit* box) {
    box->setValidator(new CharFilter(box, isasciiletterordigit));
}

}  // namespace orvane
