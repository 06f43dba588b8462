#include "ui/QPyrandelAlarmPic.h"

#include <algorithm>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QApplication>
#include <QBuffer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QSet>
#include <QSpacerItem>

#include "ui/CPictureReader.h"
#include "ui/PyrandelLog.h"
#include "ui_QPyrandelAlarmPic.h"
#include "velmo/VelmoSkin.h"

namespace PyrandelUI {

namespace {
const char kLogFile[] = "UI\\QPyrandelAlarmPic";
const char kFnAddDefaultPic[] = "PyrandelUI::QPyrandelAlarmPic::AddDefaultPic";
const char kFnAddAlarmPic[] = "PyrandelUI::QPyrandelAlarmPic::OnAddAlarmPic";
const char kFnAddPlaceholder[] = "PyrandelUI::QPyrandelAlarmPic::OnAddAlarmPlaceholder";
const char kFnDeleteAlarmPic[] = "PyrandelUI::QPyrandelAlarmPic::OnDeleteAlarmPic";
const char kFnEventFilter[] = "PyrandelUI::QPyrandelAlarmPic::eventFilter";
const char kFnShowThumb[] = "PyrandelUI::QPyrandelAlarmPic::ShowThumb";

// The form's texts and the ones set in code share one translation context.
const char kTrContext[] = "QPyrandelAlarmPic";
const char kSkinFolder[] = "PyrandelUI";
const char kStyleFolder[] = "QPyrandelCtrl";
const char kDefaultPicFile[] = "pic_no_exception.PNG";
const char kPlaceholderPicFile[] = "exception_pic_default.png";

const int kMaxPicWidth = 350;
// A picture much taller than wide stands on a tile this wide, with bars at its sides.
const int kMinTileWidth = 120;
const QColor kLetterboxColor(0x12, 0x14, 0x17);
const int kNoLimit = 16777215;
// The picture row is this much lower than the scroll area, the placeholder this much narrower.
const int kContentsHeightGap = 5;
const int kDefaultPicWidthGap = 6;
const int kSpacerWidth = 9797;
const int kSpacerHeight = 20;
// The picture row's canvas holds its labels in pages, so that painting and hit-testing look at a page's
// labels and the list of pages, never at every label of a long shift.
const int kPageLabels = 32;
const int kPageWidth = kPageLabels * kMaxPicWidth;
const int kInitialCanvasWidth = 4 * kPageWidth;
// After a click the row holds still this long beyond the double-click interval, so that a second click
// aimed at the same tile finds it there even if the pointer left the strip in between.
const int kHoldAfterClickMs = 1500;
// One wheel notch (120 eighths of a degree) scrolls half a tile.
const int kWheelStepPixels = kMaxPicWidth / 2;
// Tiles within one view width of the visible part hold a decoded pixmap, so a scroll step finds the next
// tiles ready; they let it go beyond two view widths, so that scrolling to and fro does not decode anew.
const int kDecodeViews = 1;
const int kDropViews = 2;
const int kThumbJpegQuality = 90;

bool HoldsLabel(const AlarmPicItem& item, const QObject* pObject)
{
    if (pObject == item.pFirstPicLabel || pObject == item.pSecondPicLabel)
        return true;
    return std::any_of(item.vecMorePicLabel.begin(), item.vecMorePicLabel.end(),
                       [pObject](const QLabel* pLabel) { return pLabel == pObject; });
}

bool IsTemperatureAlarm(int nAlarmType)
{
    return nAlarmType == AlarmType_OverTemperature || nAlarmType == AlarmType_UnderTemperature;
}

} // namespace

QPyrandelAlarmPic::QPyrandelAlarmPic(QWidget* parent)
    : QWidget(parent)
{
    ui = new Ui::QPyrandelAlarmPic;
    ui->setupUi(this);
    CreatePicRow();
    CreateNewAlarmsMark();
    AddDefaultPic();
    setObjectName("QPyrandelAlarmPic");
    ApplyStyleSheet();
}

QPyrandelAlarmPic::~QPyrandelAlarmPic()
{
    delete ui;
    ui = nullptr;
    for (auto& entry : m_mapAlarmPic) {
        AlarmPicItem& item = entry.second;
        delete item.pFirstPicLabel;
        delete item.pSecondPicLabel;
        qDeleteAll(item.vecMorePicLabel);
    }
    m_mapAlarmPic.clear();
    m_listPicLabel.clear();
}

void QPyrandelAlarmPic::ApplyStyleSheet()
{
    QString strStyle;
    if (Velmo::loadStyleSheet(Velmo::GetSkinPath(kStyleFolder, objectName() + ".qss"), strStyle))
        setStyleSheet(strStyle);
}

QLabel* QPyrandelAlarmPic::CreatePicLabel(QWidget* pParent, int nMaxWidth)
{
    QLabel* pLabel = new QLabel(pParent);
    pLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    pLabel->setMinimumSize(0, 0);
    pLabel->setMaximumSize(nMaxWidth, kNoLimit);
    return pLabel;
}

void QPyrandelAlarmPic::CreatePicRow()
{
    m_pPicWindow = new QWidget(ui->m_wgExceptionPic);
    m_pPicWindow->setObjectName("m_wgPicWindow");
    m_pPicWindow->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_pPicWindow->setFixedWidth(0);
    m_pPicWindow->installEventFilter(this);
    ui->m_HLayoutExceptionPic->addWidget(m_pPicWindow);
    m_pPicCanvas = new QWidget(m_pPicWindow);
    m_pPicCanvas->setObjectName("m_wgPicCanvas");
    m_pPicCanvas->setGeometry(-kInitialCanvasWidth, 0, kInitialCanvasWidth, m_pPicWindow->height());
}

void QPyrandelAlarmPic::AddDefaultPic()
{
    if (m_pDefaultPicLabel)
        return;
    if (m_pSpacerItem) {
        ui->horizontalLayout_2->removeItem(m_pSpacerItem);
        delete m_pSpacerItem;
        m_pSpacerItem = nullptr;
    }
    m_pDefaultPicLabel = CreatePicLabel(ui->m_wgExceptionPic, kNoLimit);
    ui->m_HLayoutExceptionPic->insertWidget(0, m_pDefaultPicLabel);
    // Back after the last alarm left: fill the strip as resizeEvent would, once the strip has been laid out.
    if (IsLaidOut())
        m_pDefaultPicLabel->setFixedWidth(ui->scrollArea->width() - kDefaultPicWidthGap);

    QPixmap pixmap;
    const QString strPath = Velmo::GetSkinPath(kSkinFolder, QString()) + kDefaultPicFile;
    if (LoadPicture(strPath, QSize(), pixmap, kFnAddDefaultPic)) {
        m_pDefaultPicLabel->setPixmap(pixmap);
        m_pDefaultPicLabel->setScaledContents(true);
    }
}

void QPyrandelAlarmPic::RemoveDefaultPic()
{
    if (!m_pDefaultPicLabel)
        return;
    if (!m_pSpacerItem)
        m_pSpacerItem = new QSpacerItem(kSpacerWidth, kSpacerHeight, QSizePolicy::Preferred, QSizePolicy::Minimum);
    ui->horizontalLayout_2->addItem(m_pSpacerItem);
    ui->m_HLayoutExceptionPic->removeWidget(m_pDefaultPicLabel);
    delete m_pDefaultPicLabel;
    m_pDefaultPicLabel = nullptr;
}

bool QPyrandelAlarmPic::IsLaidOut() const
{
    // resizeEvent fixes the contents' height; until then the scroll area's size means nothing yet.
    const QWidget* pContents = ui->scrollAreaWidgetContents;
    return pContents->minimumHeight() == pContents->maximumHeight();
}

QSize QPyrandelAlarmPic::FrameSize(QLabel* pLabel)
{
    pLabel->ensurePolished(); // the skin's border comes with the style sheet
    return pLabel->size() - pLabel->contentsRect().size();
}

QSize QPyrandelAlarmPic::PictureBox(QLabel* pLabel) const
{
    // The row is as high as the scroll area's contents, which resizeEvent fixes; before the strip has been
    // laid out the same height follows from the strip's own.
    const int nRowHeight = IsLaidOut() ? ui->scrollAreaWidgetContents->maximumHeight()
                                       : height() - ui->m_wgInfoArea->maximumHeight() - kContentsHeightGap;
    const QSize sizeFrame = FrameSize(pLabel);
    return QSize(qMax(1, kMaxPicWidth - sizeFrame.width()), qMax(1, nRowHeight - sizeFrame.height()));
}

bool QPyrandelAlarmPic::LoadPicture(const QString& strPath, const QSize& sizeBox, QPixmap& pixmap,
                                    const char* szFunction) const
{
    // Memory choice: a station receives thousands of alarms and the strip keeps them all, so a picture is
    // decoded straight to the size its label shows (sizeBox, logical pixels) instead of keeping the full
    // snapshot; the file on disk stays as it is. Pictures come from the platform: CPictureReader reads the
    // size first and refuses unbounded ones.
    QByteArray bytes;
    CPictureReader::Result nResult = CPictureReader::ReadFile(strPath, bytes);
    QImage image;
    QSize sizeSource;
    const qreal dDpr = devicePixelRatioF();
    QSize sizeTile;
    if (nResult == CPictureReader::Read_Ok) {
        // The picture keeps its aspect ratio: fitted into the box, on a tile at least kMinTileWidth wide
        // with bars where it is narrower or lower. It is decoded straight to that size, so the label never
        // keeps a second, rescaled copy.
        sizeSource = CPictureReader::HeaderSize(bytes);
        QSize sizeFitted;
        if (sizeBox.isValid() && sizeSource.isValid()) {
            sizeFitted = sizeSource.scaled(sizeBox, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
            sizeTile = QSize(qMax(sizeFitted.width(), qMin(sizeBox.width(), kMinTileWidth)), sizeBox.height());
        }
        nResult = CPictureReader::Decode(bytes, sizeFitted * dDpr, CPictureReader::Fit_Stretch, image);
    }
    if (nResult != CPictureReader::Read_Ok) {
        PYRANDEL_LOG(kLogFile, szFunction, LogError, "pic load fail");
        PYRANDEL_LOG(kLogFile, szFunction, LogError, "%s (%dx%d): %s", CPictureReader::Describe(nResult),
                     sizeSource.width(), sizeSource.height(), strPath.toLocal8Bit().constData());
        return false;
    }
    if (sizeTile.isValid() && sizeTile * dDpr != image.size()) {
        QImage canvas(sizeTile * dDpr, QImage::Format_RGB32);
        canvas.fill(kLetterboxColor);
        QPainter painter(&canvas);
        painter.drawImage((canvas.width() - image.width()) / 2, (canvas.height() - image.height()) / 2, image);
        painter.end();
        image = canvas;
    }
    pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(dDpr);
    return true;
}

void QPyrandelAlarmPic::OnAddAlarmPic(AlarmInfo_t* pAlarmInfo, QString strPicPath)
{
    if (!pAlarmInfo || strPicPath.isEmpty())
        return;
    if (!IsTemperatureAlarm(pAlarmInfo->nAlarmType))
        return;

    const std::string strAlarmId = pAlarmInfo->strAlarmCode.toStdString();
    auto it = m_mapAlarmPic.find(strAlarmId);
    // A label whose picture does not load is not kept. The picture is decoded before the label joins the
    // row, so a failure leaves the row as it was; an alarm with no tile yet gets its placeholder instead.
    QLabel* pLabel = CreatePicLabel(m_pPicCanvas, kMaxPicWidth);
    QPixmap pixmap;
    if (!LoadPicture(strPicPath, PictureBox(pLabel), pixmap, kFnAddAlarmPic)) {
        delete pLabel;
        if (it == m_mapAlarmPic.end())
            OnAddAlarmPlaceholder(pAlarmInfo);
        return;
    }
    const QByteArray bytesPath = strPicPath.toLocal8Bit();
    if (it != m_mapAlarmPic.end() && it->second.bPlaceholder) {
        delete pLabel;
        ReplacePlaceholder(it->second, pixmap, strPicPath);
        PYRANDEL_LOG(kLogFile, kFnAddAlarmPic, LogInfo, "\n加载图片, 第一张图片路径：%s \n报警ID：%s",
                     bytesPath.constData(), strAlarmId.c_str());
        return;
    }
    if (m_mapAlarmPic.empty())
        RemoveDefaultPic();
    // The label is exactly as wide as its picture plus frame (at most 350) and as high as the row, so it
    // shows the picture without keeping a rescaled copy of it.
    pLabel->setFixedWidth(qRound(pixmap.width() / pixmap.devicePixelRatioF()) + FrameSize(pLabel).width());
    pLabel->setPixmap(pixmap);
    pLabel->setScaledContents(true);
    pLabel->installEventFilter(this);
    KeepThumb(pLabel, pixmap, true);
    PlaceInRow(pLabel);

    if (it != m_mapAlarmPic.end()) {
        // Every label stays with its alarm: the second slot keeps the second picture, later ones are listed.
        AlarmPicItem& item = it->second;
        if (!item.pSecondPicLabel) {
            item.pSecondPicLabel = pLabel;
            item.strSecondPicPath = strPicPath;
        } else {
            item.vecMorePicLabel.append(pLabel);
            item.vecMorePicPath.append(strPicPath);
        }
        PYRANDEL_LOG(kLogFile, kFnAddAlarmPic, LogInfo, "\n加载图片, 第二张图片路径：%s \n报警ID：%s",
                     bytesPath.constData(), strAlarmId.c_str());
    } else {
        AlarmPicItem item;
        item.pFirstPicLabel = pLabel;
        item.strFirstPicPath = strPicPath;
        m_mapAlarmPic.emplace(strAlarmId, item);
        UpdateNewAlarmsMark();
        PYRANDEL_LOG(kLogFile, kFnAddAlarmPic, LogInfo, "\n加载图片, 第一张图片路径：%s \n报警ID：%s",
                     bytesPath.constData(), strAlarmId.c_str());
    }
}

void QPyrandelAlarmPic::OnAddAlarmPlaceholder(AlarmInfo_t* pAlarmInfo)
{
    if (!pAlarmInfo || !IsTemperatureAlarm(pAlarmInfo->nAlarmType))
        return;
    const std::string strAlarmId = pAlarmInfo->strAlarmCode.toStdString();
    if (m_mapAlarmPic.count(strAlarmId))
        return;

    QLabel* pLabel = CreatePicLabel(m_pPicCanvas, kMaxPicWidth);
    const QPixmap pixmap = RenderPlaceholder(*pAlarmInfo, PictureBox(pLabel));
    if (m_mapAlarmPic.empty())
        RemoveDefaultPic();
    pLabel->setFixedWidth(qRound(pixmap.width() / pixmap.devicePixelRatioF()) + FrameSize(pLabel).width());
    pLabel->setPixmap(pixmap);
    pLabel->setScaledContents(true);
    pLabel->setToolTip(pAlarmInfo->strAlarmType);
    pLabel->installEventFilter(this);
    KeepThumb(pLabel, pixmap, false);
    PlaceInRow(pLabel);

    AlarmPicItem item;
    item.pFirstPicLabel = pLabel;
    item.bPlaceholder = true;
    m_mapAlarmPic.emplace(strAlarmId, item);
    UpdateNewAlarmsMark();
    PYRANDEL_LOG(kLogFile, kFnAddPlaceholder, LogInfo, "no picture, placeholder tile for alarmId=%s",
                 strAlarmId.c_str());
}

QPixmap QPyrandelAlarmPic::RenderPlaceholder(const AlarmInfo_t& alarm, const QSize& sizeBox) const
{
    const qreal dDpr = devicePixelRatioF();
    QPixmap pixmap;
    const QString strPath = Velmo::GetSkinPath(kSkinFolder, QString()) + kPlaceholderPicFile;
    if (!LoadPicture(strPath, sizeBox, pixmap, kFnAddPlaceholder)) {
        pixmap = QPixmap(sizeBox * dDpr);
        pixmap.setDevicePixelRatio(dDpr);
        pixmap.fill(QColor(0x2b, 0x2f, 0x36));
    }
    // The alarm's facts on a dark band across the lower half, one line each, cut with an ellipsis when the
    // tile is too narrow.
    const QStringList listLine{alarm.strAlarmType, alarm.strAlarmTime,
                               alarm.strTemperature.isEmpty()
                                   ? QString()
                                   : alarm.strTemperature + " "
                                         + QCoreApplication::translate(kTrContext, "centigrade")};
    const QSize sizeLogical = pixmap.size() / dDpr;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = this->font();
    font.setPixelSize(qBound(10, sizeLogical.height() / 9, 16));
    font.setBold(true);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int nLineHeight = metrics.height() + 2;
    const int nBandHeight = nLineHeight * listLine.size() + 8;
    const QRect rectBand(0, sizeLogical.height() - nBandHeight, sizeLogical.width(), nBandHeight);
    painter.fillRect(rectBand, QColor(0, 0, 0, 170));
    painter.setPen(QColor(0xe6, 0xe9, 0xee));
    int nY = rectBand.top() + 4;
    for (const QString& strLine : listLine) {
        const QRect rectLine(6, nY, sizeLogical.width() - 12, nLineHeight);
        painter.drawText(rectLine, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(strLine, Qt::ElideRight, rectLine.width()));
        nY += nLineHeight;
    }
    return pixmap;
}

void QPyrandelAlarmPic::ReplacePlaceholder(AlarmPicItem& item, const QPixmap& pixmap, const QString& strPicPath)
{
    // The picture goes where the placeholder stood, so the alarm keeps its place among the others.
    QLabel* pLabel = item.pFirstPicLabel;
    const int nOldWidth = pLabel->width();
    pLabel->setFixedWidth(qRound(pixmap.width() / pixmap.devicePixelRatioF()) + FrameSize(pLabel).width());
    pLabel->setPixmap(pixmap);
    KeepThumb(pLabel, pixmap, true);
    pLabel->setToolTip(QString());
    item.strFirstPicPath = strPicPath;
    item.bPlaceholder = false;
    if (pLabel->width() != nOldWidth)
        RemoveFromRow(QList<QLabel*>());
}

QWidget* QPyrandelAlarmPic::PageForNextPicture()
{
    QWidget* pPage = m_listPicLabel.isEmpty() ? nullptr : m_listPicLabel.last()->parentWidget();
    if (pPage && pPage->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).size() < kPageLabels)
        return pPage;
    // A new page starts at the left edge of the newest picture and reaches left as far as its pictures can.
    pPage = new QWidget(m_pPicCanvas);
    pPage->setGeometry(m_pPicCanvas->width() - m_nPicRowWidth - kPageWidth, 0, kPageWidth, m_pPicCanvas->height());
    pPage->show();
    return pPage;
}

void QPyrandelAlarmPic::PlaceInRow(QLabel* pLabel)
{
    EnsureCanvasRoom(m_nPicRowWidth + pLabel->width());
    QWidget* pPage = PageForNextPicture();
    m_nPicRowWidth += pLabel->width();
    m_listPicLabel.append(pLabel);
    pLabel->setParent(pPage);
    pLabel->setGeometry(m_pPicCanvas->width() - m_nPicRowWidth - pPage->x(), 0, pLabel->width(), pPage->height());
    pLabel->show();
    // Until the layout has widened the window the new label waits left of its edge, out of sight.
    m_pPicWindow->setFixedWidth(qMin(m_nPicRowWidth, kNoLimit));
    KeepViewAfterGrowth(pLabel->width());
}

void QPyrandelAlarmPic::RemoveFromRow(const QList<QLabel*>& listLabel)
{
    QSet<QWidget*> setPage;
    for (QLabel* pLabel : listLabel) {
        if (pLabel && m_listPicLabel.removeOne(pLabel)) {
            m_hashThumb.remove(pLabel);
            m_setDecoded.remove(pLabel);
            setPage.insert(pLabel->parentWidget());
            delete pLabel;
        }
    }
    for (QWidget* pPage : setPage) {
        if (pPage->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).isEmpty())
            delete pPage;
    }
    // Pictures newer than the removed ones move right to close the gap; older ones keep their place.
    int nLeft = m_pPicCanvas->width();
    QWidget* pPage = nullptr;
    for (QLabel* pLabel : m_listPicLabel) {
        if (pLabel->parentWidget() != pPage) {
            pPage = pLabel->parentWidget();
            pPage->move(nLeft - kPageWidth, 0);
        }
        nLeft -= pLabel->width();
        pLabel->move(nLeft - pPage->x(), 0);
    }
    m_nPicRowWidth = m_pPicCanvas->width() - nLeft;
    m_pPicWindow->setFixedWidth(qMin(m_nPicRowWidth, kNoLimit));
    UpdateDecodedTiles();
}

void QPyrandelAlarmPic::EnsureCanvasRoom(int nRowWidth)
{
    const int nOldWidth = m_pPicCanvas->width();
    if (nRowWidth + kPageWidth <= nOldWidth || nOldWidth >= kNoLimit)
        return;
    // Doubling keeps this rare; the pages shift by the room added at the left.
    int nNewWidth = nOldWidth;
    while (nNewWidth < nRowWidth + kPageWidth && nNewWidth < kNoLimit)
        nNewWidth = static_cast<int>(qMin<qint64>(2 * static_cast<qint64>(nNewWidth), kNoLimit));
    for (QWidget* pPage : m_pPicCanvas->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        pPage->move(pPage->x() + nNewWidth - nOldWidth, 0);
    m_pPicCanvas->resize(nNewWidth, m_pPicCanvas->height());
    FitCanvas();
}

void QPyrandelAlarmPic::FitCanvas()
{
    // The canvas's right edge stays on the window's; pages and labels follow the row's height.
    const int nHeight = m_pPicWindow->height();
    const bool bNewHeight = m_pPicCanvas->height() != nHeight;
    m_pPicCanvas->setGeometry(m_pPicWindow->width() - m_pPicCanvas->width(), 0, m_pPicCanvas->width(), nHeight);
    UpdateDecodedTiles();
    if (!bNewHeight)
        return;
    for (QWidget* pPage : m_pPicCanvas->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        pPage->resize(kPageWidth, nHeight);
    for (QLabel* pLabel : m_listPicLabel)
        pLabel->resize(pLabel->width(), nHeight);
}

void QPyrandelAlarmPic::DeletePicFile(const QString& strPath)
{
    if (!strPath.isEmpty() && QFile::exists(strPath))
        QFile::remove(strPath);
}

void QPyrandelAlarmPic::OnDeleteAlarmPic(QString strAlarmId)
{
    PYRANDEL_LOG(kLogFile, kFnDeleteAlarmPic, LogInfo, "enter");
    auto it = m_mapAlarmPic.find(strAlarmId.toStdString());
    if (it == m_mapAlarmPic.end())
        return;
    PYRANDEL_LOG(kLogFile, kFnDeleteAlarmPic, LogInfo, "AlarmId=%s", it->first.c_str());

    AlarmPicItem& item = it->second;
    RemoveFromRow(QList<QLabel*>{item.pFirstPicLabel, item.pSecondPicLabel} + item.vecMorePicLabel);
    item.pFirstPicLabel = nullptr;
    item.pSecondPicLabel = nullptr;
    item.vecMorePicLabel.clear();

    DeletePicFile(item.strFirstPicPath);
    DeletePicFile(item.strSecondPicPath);
    for (const QString& strPath : item.vecMorePicPath)
        DeletePicFile(strPath);

    m_mapAlarmPic.erase(it);
    if (m_mapAlarmPic.empty())
        AddDefaultPic();
}

bool QPyrandelAlarmPic::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (!ui) // the labels are being deleted with the strip
        return QObject::eventFilter(pWatched, pEvent);
    if (pWatched == m_pPicWindow && pEvent->type() == QEvent::Resize)
        FitCanvas();
    if (pWatched == ui->scrollArea->viewport() && pEvent->type() == QEvent::Wheel)
        return ScrollSideways(pEvent);
    if (pEvent->type() == QEvent::MouseButtonPress || pEvent->type() == QEvent::MouseButtonDblClick)
        m_sinceClick.start();
    if (pEvent->type() != QEvent::MouseButtonDblClick)
        return QObject::eventFilter(pWatched, pEvent);
    for (const auto& entry : m_mapAlarmPic) {
        if (!HoldsLabel(entry.second, pWatched))
            continue;
        PYRANDEL_LOG(kLogFile, kFnEventFilter, LogInfo, "DblClick JumpToException alarmId=%s", entry.first.c_str());
        emit sgnOpenAlarmDetail(QString::fromStdString(entry.first));
        return true;
    }
    return QObject::eventFilter(pWatched, pEvent);
}

void QPyrandelAlarmPic::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    if (!ui->scrollArea || !ui->scrollAreaWidgetContents)
        return;
    ui->scrollAreaWidgetContents->setFixedHeight(ui->scrollArea->height() - kContentsHeightGap);
    if (m_pDefaultPicLabel)
        m_pDefaultPicLabel->setFixedWidth(ui->scrollArea->width() - kDefaultPicWidthGap);
    UpdateDecodedTiles();
}

void QPyrandelAlarmPic::CreateNewAlarmsMark()
{
    m_pNewAlarmsMark = new QPushButton(ui->m_wgInfoArea);
    m_pNewAlarmsMark->setObjectName("m_btnNewAlarms");
    m_pNewAlarmsMark->setFlat(true);
    m_pNewAlarmsMark->setCursor(Qt::PointingHandCursor);
    m_pNewAlarmsMark->setFocusPolicy(Qt::NoFocus);
    m_pNewAlarmsMark->hide();
    ui->horizontalLayout_5->insertWidget(1, m_pNewAlarmsMark);
    connect(m_pNewAlarmsMark, SIGNAL(clicked()), this, SLOT(OnShowNewest()));
    connect(ui->scrollArea->horizontalScrollBar(), SIGNAL(valueChanged(int)), this, SLOT(OnScrollValueChanged(int)));
    ui->scrollArea->viewport()->installEventFilter(this);
}

bool QPyrandelAlarmPic::HoldsStill() const
{
    if (m_bPointerInside || ui->scrollArea->horizontalScrollBar()->value() > 0)
        return true;
    return m_sinceClick.isValid() && m_sinceClick.elapsed() < QApplication::doubleClickInterval() + kHoldAfterClickMs;
}

void QPyrandelAlarmPic::KeepViewAfterGrowth(int nGrowth)
{
    if (!isVisible() || !HoldsStill())
        return;
    // The row has grown at its left end. Run the pending layout now, before anything is painted, so that
    // the scroll range already holds the new width and the view can move along with the old tiles.
    for (QWidget* pWidget : {static_cast<QWidget*>(ui->m_wgExceptionPic), ui->scrollAreaWidgetContents,
                             ui->scrollArea->viewport(), static_cast<QWidget*>(ui->scrollArea)})
        QCoreApplication::sendPostedEvents(pWidget, QEvent::LayoutRequest);
    QScrollBar* pBar = ui->scrollArea->horizontalScrollBar();
    pBar->setValue(pBar->value() + nGrowth);
}

void QPyrandelAlarmPic::UpdateNewAlarmsMark()
{
    // Called once per new alarm, after its first tile went in: out of sight when the view did not follow.
    if (ui->scrollArea->horizontalScrollBar()->value() > 0)
        ++m_nUnseen;
    if (m_nUnseen <= 0) {
        m_pNewAlarmsMark->hide();
        return;
    }
    m_pNewAlarmsMark->setText(
        QCoreApplication::translate(kTrContext, "%n new alarm(s) - show newest", nullptr, m_nUnseen));
    m_pNewAlarmsMark->show();
}

void QPyrandelAlarmPic::OnScrollValueChanged(int nValue)
{
    UpdateDecodedTiles();
    if (nValue > 0)
        return;
    m_nUnseen = 0;
    m_pNewAlarmsMark->hide();
}

void QPyrandelAlarmPic::OnShowNewest()
{
    ui->scrollArea->horizontalScrollBar()->setValue(0);
}

bool QPyrandelAlarmPic::ScrollSideways(QEvent* pEvent)
{
    // The row has no vertical scroll bar: the usual wheel moves it left and right.
    const QWheelEvent* pWheel = static_cast<QWheelEvent*>(pEvent);
    const QPoint ptDelta = pWheel->angleDelta();
    const int nDelta = qAbs(ptDelta.x()) > qAbs(ptDelta.y()) ? ptDelta.x() : ptDelta.y();
    QScrollBar* pBar = ui->scrollArea->horizontalScrollBar();
    pBar->setValue(pBar->value() - nDelta * kWheelStepPixels / 120);
    return true;
}

void QPyrandelAlarmPic::KeepThumb(QLabel* pLabel, const QPixmap& pixmap, bool bPhoto)
{
    // Encoded once, at the size the tile shows: a snapshot tile costs a few KB instead of its pixels.
    TileThumb thumb;
    thumb.dDpr = pixmap.devicePixelRatioF();
    QBuffer buffer(&thumb.bytes);
    buffer.open(QIODevice::WriteOnly);
    pixmap.toImage().save(&buffer, bPhoto ? "JPEG" : "PNG", bPhoto ? kThumbJpegQuality : -1);
    m_hashThumb.insert(pLabel, thumb);
    m_setDecoded.insert(pLabel);
}

void QPyrandelAlarmPic::ShowThumb(QLabel* pLabel)
{
    const auto it = m_hashThumb.constFind(pLabel);
    if (it == m_hashThumb.constEnd())
        return;
    QImage image;
    if (!image.loadFromData(it->bytes)) {
        PYRANDEL_LOG(kLogFile, kFnShowThumb, LogError, "kept tile picture (%d bytes) does not decode",
                     it->bytes.size());
        return;
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(it->dDpr);
    pLabel->setPixmap(pixmap);
    m_setDecoded.insert(pLabel);
}

void QPyrandelAlarmPic::UpdateDecodedTiles()
{
    if (!ui || m_listPicLabel.isEmpty())
        return;
    // The visible part of the row, in canvas coordinates, where the tiles keep their place.
    QWidget* pViewport = ui->scrollArea->viewport();
    const int nView = qMax(pViewport->width(), kMaxPicWidth);
    const int nViewLeft = m_pPicCanvas->mapFrom(pViewport, QPoint(0, 0)).x();
    const auto canvasLeft = [](const QLabel* pLabel) { return pLabel->x() + pLabel->parentWidget()->x(); };

    const int nKeepLeft = nViewLeft - kDropViews * nView;
    const int nKeepRight = nViewLeft + (1 + kDropViews) * nView;
    const QList<QLabel*> listDecoded = m_setDecoded.values();
    for (QLabel* pLabel : listDecoded) {
        const int nLeft = canvasLeft(pLabel);
        if (nLeft + pLabel->width() <= nKeepLeft || nLeft >= nKeepRight) {
            pLabel->clear();
            m_setDecoded.remove(pLabel);
        }
    }

    // The list runs oldest first, that is right to left: find the first tile left of the near part's right
    // edge, then walk left while tiles still reach into it.
    const int nNearLeft = nViewLeft - kDecodeViews * nView;
    const int nNearRight = nViewLeft + (1 + kDecodeViews) * nView;
    auto itLabel = std::partition_point(m_listPicLabel.begin(), m_listPicLabel.end(),
                                        [&](const QLabel* pLabel) { return canvasLeft(pLabel) >= nNearRight; });
    for (; itLabel != m_listPicLabel.end(); ++itLabel) {
        QLabel* pLabel = *itLabel;
        if (canvasLeft(pLabel) + pLabel->width() <= nNearLeft)
            break;
        if (!m_setDecoded.contains(pLabel))
            ShowThumb(pLabel);
    }
}

void QPyrandelAlarmPic::enterEvent(QEvent* pEvent)
{
    m_bPointerInside = true;
    QWidget::enterEvent(pEvent);
}

void QPyrandelAlarmPic::leaveEvent(QEvent* pEvent)
{
    m_bPointerInside = false;
    QWidget::leaveEvent(pEvent);
}

} // namespace PyrandelUI
