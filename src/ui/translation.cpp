/*
 * Loads Qt's Chinese texts from the first folder that has them; the application object must exist
 * before the call.
 */
#include "ui/translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace orvane {

void installtranslation() {
    static QTranslator* installed = nullptr;
    if (installed) return;
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QString name = QStringLiteral("qtbase_zh_CN");
    if (translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        translator->load(name, QCoreApplication::applicationDirPath() + "/translations")) {
        QCoreApplication::installTranslator(translator);
        // Set only on success, so a call that found nothing lets a later one try again.
        installed = translator;
    } else {
        delete translator;
    }
}

}  // namespace orvane
