// The test program of the designer: a QApplication on the offscreen
// platform, then the tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "ServiceData.h"

int main(int argc, char** argv) {
    // The request wizard reads services of other module files through a
    // helper run of the program itself.
    if (orven::designer::isServiceDataHelper(argc, argv)) {
        return orven::designer::serviceDataHelper(argc, argv);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The designer keeps recent files and directories in the user's
    // settings: the tests keep theirs in a directory of their own.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("ORVEN"));
    QApplication::setApplicationName(QStringLiteral("ORVEN_MD"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
