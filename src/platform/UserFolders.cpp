#include "platform/UserFolders.h"

#include <QStandardPaths>

QString userDataFolder() {
    // Not AppDataLocation: that is named after the display name, which holds spaces.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/" PARLEVO_APP_ID);
}
