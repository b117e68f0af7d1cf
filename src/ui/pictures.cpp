/*
 * Loads icons from Qt resources: the key "user" names ":/orvane/user.xpm".
 */
#include "ui/pictures.h"

namespace orvane {

QIcon picture(const QString& key) {
    return QIcon(QStringLiteral(":/orvane/%1.xpm").arg(key));
}

QIcon programicon() {
    return QIcon(QStringLiteral(":/orvane/orvane.xpm"));
}

}  // namespace orvane
