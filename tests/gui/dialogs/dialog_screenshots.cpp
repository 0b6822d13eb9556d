// Shows each dialog on the display and saves what the display shows of it as
// a PNG: dialog_screenshots FOLDER. Run under Xvfb by
// tools/screenshot-dialogs.sh.
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <cstdio>
#include <memory>

#include "dialogs/DlgAbout.h"
#include "dialogs/commsettings.h"
#include "vcl/Application.h"
#include "vcl/qt/QtAccess.h"

namespace {

bool shoot(TForm& tform, const QString& path) {
    tform.Show();
    QWidget& form = *vcl_qt::qt_widget(tform);
    if (!QTest::qWaitForWindowExposed(&form, 10000)) {
        std::fprintf(stderr, "dialog_screenshots: %s was never shown\n", tform.Name.c_str());
        return false;
    }
    // Let the first paint reach the server before reading the window back.
    QCoreApplication::processEvents();
    QGuiApplication::sync();
    QPixmap shot = form.screen()->grabWindow(form.winId());
    tform.Hide();
    if (shot.isNull() || !shot.save(path, "PNG")) {
        std::fprintf(stderr, "dialog_screenshots: cannot save %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: dialog_screenshots FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));

    TCommSettingsForm settings;
    settings.ShowPort("COM2");
    settings.ShowBaud(57600);
    bool ok = shoot(settings, folder.filePath("commsettings.png"));

    TAboutDlg about;
    ok = shoot(about, folder.filePath("about.png")) && ok;
    return ok ? 0 : 1;
}
