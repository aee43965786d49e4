// The about dialog TFormOProgramu: name, version, maker, logo and the maker's web address.
#include "ui/About.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QUrl>
#include <QVBoxLayout>

#include "data/Dekl.h"

// The logo lives in the library's resources, which a static library must register itself.
static void RegistrujZdroje() {
    // The macro declares an external function, so it must expand outside any namespace; that is
    // why this helper stands at file scope, ahead of the anonymous namespace.
    Q_INIT_RESOURCE(orva);
}

#ifndef ORVA_VERZE
#error "ORVA_VERZE is set by the build"
#endif

// ORVA_VERZE has to be a quoted string literal, because QStringLiteral builds the text from it at
// compile time.
const QString TFormOProgramu::kVerze = QStringLiteral(ORVA_VERZE);
const QString TFormOProgramu::kAdresa = QStringLiteral("https://www.kx-converters.example");

namespace {

// The logo, centred and scaled to its panel with its proportions kept.
class TObrazek : public QWidget {
  public:
    // The SVG is read in the initialiser list, so RegistrujZdroje must have run before a TObrazek
    // is made; otherwise the ":/orva" path is not found and nothing is drawn.
    explicit TObrazek(QWidget* parent)
        : QWidget(parent), svg_(QStringLiteral(":/orva/logo.svg"), this) {
        setObjectName(QStringLiteral("Image1"));
        setFixedSize(96, 96);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QSizeF size = svg_.defaultSize();
        // A picture of 200 x 100 becomes 96 x 48 in the 96 x 96 widget, and the target below then
        // starts at x 0 and y (96 - 48) / 2 = 24.
        size.scale(QSizeF(width(), height()), Qt::KeepAspectRatio);
        const QRectF target((width() - size.width()) / 2, (height() - size.height()) / 2,
                            size.width(), size.height());
        svg_.render(&p, target);
    }

  private:
    QSvgRenderer svg_;
};

}  // namespace

TFormOProgramu::TFormOProgramu(QWidget* parent) : QDialog(parent) {
    // Comes first because the TObrazek made further down loads its logo from these resources at
    // once.
    RegistrujZdroje();
    setObjectName(QStringLiteral("FormOProgramu"));
    setWindowTitle(tr(" About ORVA"));
    // CustomizeWindowHint switches off the default title bar controls, so just the ones listed
    // here remain: title, system menu and close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto* Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Without auto-fill the panel would not paint its own background and the white set in the
    // palette would not show.
    Panel1->setAutoFillBackground(true);
    QPalette bila = Panel1->palette();
    bila.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(bila);
    auto* obrazek = new QVBoxLayout(Panel1);
    obrazek->setContentsMargins(8, 8, 8, 8);
    obrazek->addWidget(new TObrazek(Panel1), 0, Qt::AlignCenter);

    auto* Label1 = new QLabel(QStringLiteral("ORVA"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont tucne = Label1->font();
    tucne.setBold(true);
    tucne.setPixelSize(19);
    Label1->setFont(tucne);

    Label2 = new QLabel(tr("Version  "), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    // The version is appended outside tr(), so the translated text stays the same from one version
    // to the next; the spaces ending the label separate the two.
    Label2->setText(Label2->text() + kVerze);

    auto* Label3 = new QLabel(tr("Configuration utility for KX serial-line converters"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    auto* Label4 = new QLabel(tr("KX Converters (example maker)"), this);
    Label4->setObjectName(QStringLiteral("Label4"));

    Label5 = new QLabel(kAdresa, this);
    Label5->setObjectName(QStringLiteral("Label5"));
    // As plain text the address is no link to QLabel itself; the click is caught by eventFilter
    // instead.
    Label5->setTextFormat(Qt::PlainText);
    Label5->setCursor(Qt::PointingHandCursor);
    Label5->setToolTip(tr("Open in the web browser"));
    QFont podtrzene = Label5->font();
    podtrzene.setUnderline(true);
    Label5->setFont(podtrzene);
    QPalette modra = Label5->palette();
    modra.setColor(QPalette::WindowText, QColor(0, 0, 0xCC));
    Label5->setPalette(modra);
    // QLabel has no clicked signal, so the dialog watches the label's mouse events; without this
    // line the address would only look like a link.
    Label5->installEventFilter(this);

    // Which settings file this copy reads and writes: beside the program or in the user's folder.
    auto* Label6 = new QLabel(tr("Settings: ") + Dekl::SettingsDescription(), this);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setTextFormat(Qt::PlainText);
    // Lets the user select and copy the text with the mouse.
    Label6->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* texty = new QVBoxLayout;
    texty->setSpacing(4);
    texty->addWidget(Label1);
    texty->addWidget(Label2);
    texty->addSpacing(8);
    texty->addWidget(Label3);
    texty->addWidget(Label4);
    texty->addWidget(Label5);
    texty->addSpacing(8);
    texty->addWidget(Label6);
    texty->addStretch(1);

    auto* horni = new QHBoxLayout;
    horni->setSpacing(16);
    horni->addWidget(Panel1, 0, Qt::AlignTop);
    horni->addLayout(texty, 1);

    auto* Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);

    Button1 = new QPushButton(tr("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Enter presses OK.
    Button1->setDefault(true);
    auto* dole = new QHBoxLayout;
    dole->addStretch(1);
    dole->addWidget(Button1);

    auto* v = new QVBoxLayout(this);
    v->addLayout(horni);
    v->addSpacing(6);
    v->addWidget(Bevel1);
    v->addLayout(dole);
    // Ties the dialog to the size its layout asks for: it grows with longer translations or a
    // longer settings text, and the user cannot resize it.
    v->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button1, &QPushButton::clicked, this, &TFormOProgramu::Button1Click);
}

// Acts on the left button's release, and only inside the label, so a press that is dragged off the
// address before release opens nothing. The position is relative to the label, as is rect().
// Returning true ends the event here; everything else goes on to QDialog.
bool TFormOProgramu::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label5 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        Label5->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        Label5Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormOProgramu::Label5Click() {
    // Without a browser nothing happens; the outcome is not reported.
    QDesktopServices::openUrl(QUrl(kAdresa));
}

void TFormOProgramu::Button1Click() {
    accept();
}
