// Form services that the main window relies on beyond the dialogs: a menu
// bar above the client area, minimise and close boxes without a maximise
// box, a fixed size, and no closing on Esc when shown as a main window.
#include <QLabel>
#include <QMenuBar>
#include <QTimer>
#include <QTest>

#include "modal_driver.h"
#include "ui_main_like_form.h"
#include "vcl/Forms.h"

namespace {

class MainLikeForm : public TForm {
public:
    MainLikeForm() {
        ui.setupUi(this);
        Loaded();
    }
    Ui::MainLikeForm ui;
};

}  // namespace

class FormsTest : public QObject {
    Q_OBJECT

private slots:
    void menuBarSitsAboveTheClientArea();
    void titleBarHasMinimiseAndCloseOnly();
    void opensAtItsDesignedPosition();
    void escDoesNotCloseAFormWithoutCancelButton();
    void closeRequestClosesAModelessForm();
    void closingTheLastWindowEndsTheApplication();
};

void FormsTest::menuBarSitsAboveTheClientArea() {
    MainLikeForm form;
    const int bar = form.ui.MainMenu1->height();
    QVERIFY(bar > 0);
    QCOMPARE(form.ClientOrigin(), QPoint(0, bar));
    QCOMPARE(form.ui.MainMenu1->geometry(), QRect(0, 0, 252, bar));
    QCOMPARE(form.ui.Label1->pos(), form.ClientOrigin() + QPoint(24, 40));
    QCOMPARE(form.ui.ScrollBarSpeed->geometry(), QRect(form.ClientOrigin() + QPoint(24, 64), QSize(201, 17)));
    QCOMPARE(form.size(), QSize(252, 101 + bar));
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QCOMPARE(form.ui.Label1->font().pixelSize(), 16);  // 12 points at 96 dpi
    QCOMPARE(form.ui.ScrollBarSpeed->font().pixelSize(), 11);
}

void FormsTest::titleBarHasMinimiseAndCloseOnly() {
    MainLikeForm form;
    const Qt::WindowFlags flags = form.windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window);
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
}

void FormsTest::opensAtItsDesignedPosition() {
    MainLikeForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.frameGeometry().topLeft(), QPoint(473, 257));
}

void FormsTest::escDoesNotCloseAFormWithoutCancelButton() {
    MainLikeForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.ui.ScrollBarSpeed->setFocus();
    press_key(&form, Qt::Key_Escape);
    press_key(&form, Qt::Key_Escape, Qt::KeypadModifier);
    QCoreApplication::processEvents();
    QVERIFY(form.isVisible());
}

void FormsTest::closeRequestClosesAModelessForm() {
    MainLikeForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    request_close(&form);
    QTRY_VERIFY(!form.isVisible());
}

// As the program's main window: its close box ends the application's event
// loop (the application quits when its last window closes).
void FormsTest::closingTheLastWindowEndsTheApplication() {
    MainLikeForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTimer::singleShot(0, &form, [&form] { request_close(&form); });
    constexpr int kStillRunning = 99;
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(kStillRunning); });
    guard.start(30000);
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(!form.isVisible());
}

QTEST_MAIN(FormsTest)
#include "forms_test.moc"
