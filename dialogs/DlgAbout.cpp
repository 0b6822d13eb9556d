#include "dialogs/DlgAbout.h"

#include "platform/platform.h"
#include "ui_DlgAbout.h"

std::string TAboutDlg::MakerHomePage() { return std::string("https://") + MakerHost + "/"; }

TAboutDlg::TAboutDlg(QWidget* owner) : TForm(owner), ui(std::make_unique<Ui::AboutDlg>()) {
    ui->setupUi(this);
    ui->link->setText(QString::fromLatin1(MakerHost));
    connect(ui->link, &TLabel::clicked, this, [this] { linkClick(ui->link); });
    Loaded();
}

TAboutDlg::~TAboutDlg() = default;

void TAboutDlg::linkClick(QObject*) {
    // Whether a browser could be started is not reported: nothing on the
    // dialog depends on it.
    ShellExecuteA(reinterpret_cast<HWND>(winId()), "open", MakerHomePage().c_str(), nullptr, nullptr, SW_SHOWDEFAULT);
}
