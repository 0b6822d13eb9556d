// The About dialog: its stored layout, how it closes, and its link, which
// hands the home page to a stand-in xdg-open.
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "dialogs/DlgAbout.h"
#include "form_inspection.h"
#include "layout_check.h"
#include "modal_driver.h"
#include "standin_xdg_open.h"
#include "vcl/Controls.h"
#include "vcl/Picture.h"

class AboutTest : public QObject {
    Q_OBJECT

private slots:
    void storedLayout_data();
    void storedLayout();
    void formAsStored();
    void opensCentredOnTheScreen();
    void layoutIsTidy();
    void okButtonClosesWithOk();
    void enterClosesWithOk();
    void escLeavesItOpen();
    void linkLooksLikeALink();
    void eachLinkClickStartsStandInXdgOpenOnceWithTheHomePage();
    void linkClickWithoutAnyXdgOpenChangesNothing();
};

void AboutTest::storedLayout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QRect>("geometry");  // labels: their size is that of their text
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("fontPixels");  // the component's own font; 0: the form's
    QTest::addColumn<QString>("picture");

    const QString host = QString::fromLatin1(TAboutDlg::MakerHost);
    QTest::newRow("OKBtn") << "OKBtn" << "TButton" << QRect(151, 236, 75, 25) << "OK" << 0 << "";
    QTest::newRow("Bevel1") << "Bevel1" << "TBevel" << QRect(8, 0, 369, 225) << "" << 0 << "";
    QTest::newRow("Image1") << "Image1" << "TImage" << QRect(16, 16, 104, 69) << "" << 0 << ":/pictures/workbench.jpg";
    QTest::newRow("Image2") << "Image2" << "TImage" << QRect(269, 16, 104, 69) << "" << 0
                            << ":/pictures/workbench-mirrored.jpg";
    QTest::newRow("Image3") << "Image3" << "TImage" << QRect(168, 16, 32, 32) << "" << 0 << ":/pictures/mouse.jpg";
    QTest::newRow("Label1") << "Label1" << "TLabel" << QRect(128, 48, 116, 29) << "Penrelay" << 24 << "";
    QTest::newRow("Label2") << "Label2" << "TLabel" << QRect(160, 80, 53, 13) << "Version 0.0" << 11 << "";
    QTest::newRow("link") << "link" << "TLabel" << QRect(104, 144, 171, 25) << host << 20 << "";
    QTest::newRow("Label4") << "Label4" << "TLabel" << QRect(17, 104, 349, 16)
                            << "Penrelay enables a PDA to be used as a graphics tablet." << 13 << "";
}

void AboutTest::storedLayout() {
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    QFETCH(int, fontPixels);
    QFETCH(QString, picture);

    TAboutDlg form;
    const QString mismatch = component_mismatch(&form, name, className, geometry, caption);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QWidget* w = form.findChild<QWidget*>(name);
    if (fontPixels) {
        QVERIFY(w->testAttribute(Qt::WA_SetFont));
        QCOMPARE(w->font().family(), QStringLiteral("Microsoft Sans Serif"));
        QCOMPARE(w->font().pixelSize(), fontPixels);
    }
    if (auto* image = qobject_cast<TImage*>(w)) {
        QCOMPARE(image->picture(), picture);
        QCOMPARE(image->image().size(), geometry.size());  // shown at its natural size
    }
    // The OK button is the only thing that takes the focus.
    QCOMPARE(tab_chain(&form).contains(name), name == "OKBtn");
}

void AboutTest::formAsStored() {
    TAboutDlg form;
    QCOMPARE(form.objectName(), QStringLiteral("AboutDlg"));
    QCOMPARE(form.windowTitle(), QStringLiteral("About Penrelay"));
    QCOMPARE(form.size(), QSize(381, 280));
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QCOMPARE(form.font().family(), QStringLiteral("Microsoft Sans Serif"));
    QCOMPARE(form.font().pixelSize(), 11);
    QCOMPARE(form.position(), TForm::poScreenCenter);

    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));

    auto* ok = form.findChild<TButton*>("OKBtn");
    QVERIFY(ok->isDefault());
    QCOMPARE(ok->modalResult(), mrOk);
    QVERIFY(!ok->cancel());
    auto* bevel = form.findChild<TBevel*>("Bevel1");
    QCOMPARE(bevel->shape(), TBevel::bsFrame);
    QCOMPARE(bevel->bevelStyle(), TBevel::bsLowered);
}

void AboutTest::opensCentredOnTheScreen() {
    TAboutDlg form;
    QPoint centre, screenCentre;
    const TModalResult got = run_modal(form, [&](TForm& shown) {
        centre = shown.frameGeometry().center();
        screenCentre = shown.screen()->availableGeometry().center();
        press_key(&shown, Qt::Key_Return);
    });
    QCOMPARE(got, mrOk);
    QVERIFY2((centre - screenCentre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("centre %1,%2, screen's %3,%4")
                            .arg(centre.x()).arg(centre.y()).arg(screenCentre.x()).arg(screenCentre.y())));
}

void AboutTest::layoutIsTidy() {
    TAboutDlg form;
    const QStringList problems = layout_problems(&form);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
}

void AboutTest::okButtonClosesWithOk() {
    TAboutDlg form;
    const TModalResult got =
        run_modal(form, [](TForm& shown) { QTest::mouseClick(shown.findChild<QWidget*>("OKBtn"), Qt::LeftButton); });
    QVERIFY(!modal_left_open());
    QCOMPARE(got, mrOk);
}

void AboutTest::enterClosesWithOk() {
    TAboutDlg form;
    const TModalResult got = run_modal(form, [](TForm& shown) {
        QTRY_COMPARE(shown.focusWidget(), shown.findChild<QWidget*>("OKBtn"));
        press_key(&shown, Qt::Key_Return);
    });
    QVERIFY(!modal_left_open());
    QCOMPARE(got, mrOk);
}

void AboutTest::escLeavesItOpen() {
    TAboutDlg form;
    bool openAfterEsc = false;
    const TModalResult got = run_modal(form, [&](TForm& shown) {
        press_key(&shown, Qt::Key_Escape);
        QCoreApplication::processEvents();
        openAfterEsc = shown.isVisible() && QApplication::activeModalWidget() == &shown;
        press_key(&shown, Qt::Key_Return);
    });
    QVERIFY(openAfterEsc);
    QCOMPARE(got, mrOk);
}

void AboutTest::linkLooksLikeALink() {
    TAboutDlg form;
    auto* link = form.findChild<TLabel*>("link");
    QCOMPARE(link->text(), QString::fromLatin1(TAboutDlg::MakerHost));
    QCOMPARE(link->palette().color(QPalette::WindowText), QColor(Qt::blue));
    QVERIFY(link->font().underline());
    QCOMPARE(link->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(TAboutDlg::MakerHomePage(), "https://" + std::string(TAboutDlg::MakerHost) + "/");
}

void AboutTest::eachLinkClickStartsStandInXdgOpenOnceWithTheHomePage() {
    StandInXdgOpen opener;
    TAboutDlg form;
    std::vector<StandInXdgOpen::Call> calls;
    bool openAfterClicks = false;
    const TModalResult got = run_modal(form, [&](TForm& shown) {
        auto* link = shown.findChild<QWidget*>("link");
        QTest::mouseClick(link, Qt::LeftButton);
        calls = opener.WaitForCalls(1, true);
        QTest::mouseClick(link, Qt::LeftButton);
        calls = opener.WaitForCalls(2, true);
        openAfterClicks = shown.isVisible() && QApplication::activeModalWidget() == &shown;
        QTest::mouseClick(shown.findChild<QWidget*>("OKBtn"), Qt::LeftButton);
    });
    QVERIFY(openAfterClicks);
    QCOMPARE(got, mrOk);
    QCOMPARE(calls.size(), std::size_t(2));
    for (const auto& call : calls) QCOMPARE(call.args, std::vector<std::string>{TAboutDlg::MakerHomePage()});
    QVERIFY(wait_until_no_children());
}

void AboutTest::linkClickWithoutAnyXdgOpenChangesNothing() {
    NoXdgOpenOnPath nothing;
    TAboutDlg form;
    bool stillTheModalWindow = false;
    const TModalResult got = run_modal(form, [&](TForm& shown) {
        QTest::mouseClick(shown.findChild<QWidget*>("link"), Qt::LeftButton);
        QCoreApplication::processEvents();
        // No message box or other window came up over it.
        stillTheModalWindow = QApplication::activeModalWidget() == &shown && shown.isVisible();
        press_key(&shown, Qt::Key_Return);
    });
    QVERIFY(stillTheModalWindow);
    QCOMPARE(got, mrOk);
}

QTEST_MAIN(AboutTest)
#include "about_test.moc"
