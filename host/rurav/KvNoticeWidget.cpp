/*
 * Builds one pop-up notice: an icon chosen by kind beside wrapped plain text and an optional
 * middle-elided path, fixed at 320 pixels wide and as tall as that width needs. Start shows and
 * raises it and arms a single-shot timer. The timeout or a mouse press calls Expire, which acts
 * once: it stops the timer, emits SignalExpired and starts the fade. The fade animates window
 * opacity when the notice is its own window, or a graphics opacity effect when it is a child, and
 * the widget is deleted when the animation finishes.
 */
#include "rurav/KvNoticeWidget.h"

#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include "velmo/VelmoSkin.h"

namespace RuRAV {

namespace {
constexpr int kNoticeWidth = 320;
constexpr int kIconSize = 24;
constexpr int kFadeMs = 300;

// Any other kind, an empty one included, falls back to the text icon.
QString IconFileOf(const QString& strKind)
{
    if (strKind == QLatin1String("picture"))
        return QStringLiteral("notify_picture.png");
    if (strKind == QLatin1String("record"))
        return QStringLiteral("notify_record.png");
    return QStringLiteral("notify_text.png");
}
} // namespace

KvNoticeWidget::KvNoticeWidget(const QString& strText, const QString& strPath, const QString& strKind, QWidget* pHost)
    : QFrame(pHost)
    , m_strText(strText)
    , m_strKind(strKind)
{
    setObjectName(QStringLiteral("KvNotice"));
    // The kind is set as a dynamic property before the style sheet is applied, so sheet rules can
    // select on noticeKind.
    setProperty("noticeKind", strKind);
    if (!pHost) {
        // A tool tip window is never activated by any platform, so the notice cannot take the focus.
        setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    }
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_StyledBackground);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    setFrameShape(QFrame::StyledPanel);

    QString strSheet;
    // If the skin sheet cannot be loaded, the widget keeps whatever style it inherits.
    if (Velmo::loadStyleSheet(Velmo::GetSkinPath(QStringLiteral("Common"), QStringLiteral("KvMessageNotify.qss")),
                              strSheet))
        setStyleSheet(strSheet);

    BuildContent(strPath);
    setFixedWidth(kNoticeWidth);
    // Wrapped text needs the height for the fixed width, not the unconstrained size hint.
    const int nHeight = hasHeightForWidth() ? heightForWidth(kNoticeWidth) : sizeHint().height();
    // The floor is 24 + 16 = 40 pixels, which covers the icon plus the 8-pixel top and bottom
    // margins when the text is a single short line.
    setFixedHeight(qMax(nHeight, kIconSize + 16));

    // Single-shot, so one timeout expires the notice and nothing repeats.
    m_timerDisplay.setSingleShot(true);
    connect(&m_timerDisplay, &QTimer::timeout, this, &KvNoticeWidget::Expire);
}

KvNoticeWidget::~KvNoticeWidget() = default;

void KvNoticeWidget::BuildContent(const QString& strPath)
{
    auto* pLayout = new QHBoxLayout(this);
    pLayout->setContentsMargins(10, 8, 10, 8);
    pLayout->setSpacing(10);

    auto* pIcon = new QLabel(this);
    pIcon->setObjectName(QStringLiteral("KvNoticeIcon"));
    const QPixmap pixmap(Velmo::GetSkinPath(QStringLiteral("Common"), IconFileOf(m_strKind)));
    if (!pixmap.isNull())
        pIcon->setPixmap(pixmap.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pIcon->setFixedSize(kIconSize, kIconSize);
    pLayout->addWidget(pIcon, 0, Qt::AlignTop);

    auto* pTextColumn = new QVBoxLayout;
    pTextColumn->setSpacing(2);
    auto* pText = new QLabel(m_strText, this);
    pText->setObjectName(QStringLiteral("KvNoticeText"));
    pText->setTextFormat(Qt::PlainText);
    pText->setWordWrap(true);
    pTextColumn->addWidget(pText);

    if (!strPath.isEmpty()) {
        auto* pPath = new QLabel(this);
        pPath->setObjectName(QStringLiteral("KvNoticePath"));
        pPath->setTextFormat(Qt::PlainText);
        // 320 − 24 − 40 = 256 pixels are left for the path beside the icon, the 10-pixel margins
        // and the spacing.
        const int nTextWidth = kNoticeWidth - kIconSize - 40;
        // Middle elision keeps both the start of the path and its file name, and the tooltip keeps
        // the whole path.
        pPath->setText(QFontMetrics(pPath->font()).elidedText(strPath, Qt::ElideMiddle, nTextWidth));
        pPath->setToolTip(strPath);
        pTextColumn->addWidget(pPath);
    }
    pLayout->addLayout(pTextColumn, 1);
}

QString KvNoticeWidget::GetText() const
{
    return m_strText;
}

QString KvNoticeWidget::GetKind() const
{
    return m_strKind;
}

bool KvNoticeWidget::IsExpired() const
{
    return m_bExpired;
}

void KvNoticeWidget::Start(int nDisplayMs)
{
    show();
    raise();
    // Calling Start again restarts the countdown from nDisplayMs.
    m_timerDisplay.start(nDisplayMs);
}

void KvNoticeWidget::Expire()
{
    // Without this guard, a click during the fade, or a timeout after a click, would emit the
    // signal a second time and stack another animation.
    if (m_bExpired)
        return;
    m_bExpired = true;
    m_timerDisplay.stop();
    // The signal goes out before the fade, so listeners can restack the remaining notices while
    // this widget still exists; they must drop the pointer once it is deleted.
    emit SignalExpired(this);
    FadeOut();
}

void KvNoticeWidget::mousePressEvent(QMouseEvent* pEvent)
{
    Q_UNUSED(pEvent);
    Expire();
}

void KvNoticeWidget::FadeOut()
{
    QPropertyAnimation* pAnimation = nullptr;
    if (isWindow()) {
        pAnimation = new QPropertyAnimation(this, "windowOpacity", this);
    } else {
        // Child widgets have no window opacity; an effect fades what they paint over the host.
        auto* pEffect = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(pEffect);
        pAnimation = new QPropertyAnimation(pEffect, "opacity", this);
    }
    pAnimation->setDuration(kFadeMs);
    pAnimation->setStartValue(1.0);
    pAnimation->setEndValue(0.0);
    // Deletion waits for the end of the fade; the animation is a child of this widget and is
    // destroyed with it.
    connect(pAnimation, &QPropertyAnimation::finished, this, &QObject::deleteLater);
    pAnimation->start();
}

} // namespace RuRAV
