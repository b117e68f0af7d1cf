#include "ui/charfilter.h"

#include <QToolTip>
#include <algorithm>

#include "ui/textbox.h"

namespace orvane {

CharFilter::CharFilter(TextBox* box, std::function<bool(QChar)> allowed, const QString& takes)
    : QValidator(box),
      box_(box),
      allowed_(std::move(allowed)),
      pastehint_(QString::fromUtf8("粘贴或拖入的文字里有这里不能用的字符，没有放进来。\n") + takes),
      typehint_(QString::fromUtf8("输入的字符这里不能用，没有放进来。\n") + takes),
      last_(box->text()) {}

void CharFilter::hint(const QString& text) const {
    QToolTip::showText(box_->mapToGlobal(QPoint(0, box_->height())), text, box_);
}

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
    const qsizetype end = input.size() - suffix;

    if (!box_->typing()) {
        for (qsizetype i = prefix; i < end; ++i) {
            if (!allowed_(input[i])) {
                // The box takes its text back as it was, selection and all.
                hint(pastehint_);
                return Invalid;
            }
        }
        last_ = input;
        return Acceptable;
    }

    QString result = input.left(prefix);
    int newpos = pos;
    bool kept = false, dropped = false;
    for (qsizetype i = prefix; i < end; ++i) {
        if (allowed_(input[i])) {
            result += input[i];
            kept = true;
        } else {
            dropped = true;
            if (i < pos) --newpos;
        }
    }
    // A key that does nothing says why, as a refused paste does.
    if (dropped) hint(typehint_);
    // A key none of whose characters gets in has no effect at all: not even the selected
    // text it would have replaced goes.
    if (end > prefix && !kept) return Invalid;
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

void filterletters(TextBox* box) {
    box->setValidator(
        new CharFilter(box, isasciiletter, QString::fromUtf8("这里只能用英文字母 A–Z、a–z。")));
}

void filterlettersanddigits(TextBox* box) {
    box->setValidator(new CharFilter(
        box, isasciiletterordigit, QString::fromUtf8("这里只能用英文字母 A–Z、a–z 和数字 0–9。")));
}

}  // namespace orvane
