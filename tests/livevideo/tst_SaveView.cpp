// Saving the live window as a view: the rules as tables, the dialog's checks and folder list, and the
// command on a live window over the recording services.
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QPointer>
#include <QTimer>

#include <functional>

#include "LiveWndFixture.h"
#include "livevideo/CSaveTaskDlg.h"
#include "livevideo/CSaveViewRules.h"
#include "livevideo/CViewTreeCombox.h"
#include "quorin/ViewInfo.h"
#include "rurav/KvMessageNotify.h"
#include "velmo/CViewTreeSortFilterProxyModel.h"

namespace {

using Lvw::CSaveViewRules;
using Quorin::ViewTreeNode;

// Builds a folder node of the view tree with the given id, name and children. View reuses it and
// then changes only the kind.
ViewTreeNode Folder(const std::string& strId, const std::string& strName, std::vector<ViewTreeNode> vecChild = {})
{
    ViewTreeNode node;
    node.strId = strId;
    node.strName = strName;
    node.nKind = Quorin::ViewNode_Folder;
    node.vecChild = std::move(vecChild);
    return node;
}

// A view built here starts as a folder with no children, so a view node in these tests never has
// children.
ViewTreeNode View(const std::string& strId, const std::string& strName)
{
    ViewTreeNode node = Folder(strId, strName);
    node.nKind = Quorin::ViewNode_View;
    return node;
}

// All views { Gates { Night shift, view "Gate A and B" }, view "Hall", Lobby } and a second top-level folder.
std::vector<ViewTreeNode> SampleTree()
{
    // Per the test below, the folder list walks only the first top-level folder. So F9 never
    // appears in it, and neither do the views V1 and V2.
    return {Folder("F1", "All views",
                   {Folder("F2", "Gates", {Folder("F4", "Night shift"), View("V1", "Gate A and B")}),
                    View("V2", "Hall"), Folder("F3", "Lobby")}),
            Folder("F9", "Elsewhere")};
}

// Reduces each folder entry to its pair of indented text and id, so a whole list compares in one
// EXPECT_EQ.
std::vector<std::pair<QString, QString>> Entries(const QAbstractItemModel* pModel)
{
    std::vector<std::pair<QString, QString>> vecEntry;
    for (const CSaveViewRules::FolderEntry& entry : CSaveViewRules::FolderEntries(pModel))
        vecEntry.emplace_back(entry.strText, entry.strId);
    return vecEntry;
}

// ---- the rules ----

struct CheckCase
{
    // A label printed with a failed expectation, so the case at fault can be told apart.
    const char* szWhat;
    QString strName;
    QString strFolderId;
    // Whether the name is free in the chosen folder. CheckInput takes this answer as given rather
    // than looking it up, so false stands for a clash found by the caller.
    bool bUnique;
    CSaveViewRules::Check eExpected;
};

TEST(SaveViewRules, ChecksComeInTheirOrder)
{
    const QString str20 = QString(20, 'a');
    const QString str21 = QString(21, 'a');
    // Besides single faults, the cases pin the order of the checks: empty name, then folder, then
    // forbidden characters, then clash, then length. When two faults meet, the earlier one wins:
    // "a<b" with bUnique false gives Check_Forbidden, not Check_NotUnique. The length counts
    // UTF-16 code units. Each four-byte UTF-8 sequence decodes to a surrogate pair, so 11 of them
    // are 22 QChars and too long. The 20 QChars of 0x5317, each one code unit, pass.
    const CheckCase cases[] = {
        {"empty name", "", "F1", true, CSaveViewRules::Check_NameEmpty},
        {"empty name before the folder", "", "", false, CSaveViewRules::Check_NameEmpty},
        {"no folder", "Gate", "", true, CSaveViewRules::Check_FolderEmpty},
        {"backslash", "Gate\\A", "F1", true, CSaveViewRules::Check_Forbidden},
        {"percent", "100%", "F1", true, CSaveViewRules::Check_Forbidden},
        {"double quote", "\"Gate\"", "F1", true, CSaveViewRules::Check_Forbidden},
        {"ampersand", "A&B", "F1", true, CSaveViewRules::Check_Forbidden},
        {"less-than", "a<b", "F1", true, CSaveViewRules::Check_Forbidden},
        {"greater-than", "a>b", "F1", true, CSaveViewRules::Check_Forbidden},
        {"apostrophe", "Gate's", "F1", true, CSaveViewRules::Check_Forbidden},
        {"forbidden before a clash", "a<b", "F1", false, CSaveViewRules::Check_Forbidden},
        {"a clash", "Hall", "F1", false, CSaveViewRules::Check_NotUnique},
        {"a clash before the length", str21, "F1", false, CSaveViewRules::Check_NotUnique},
        {"21 characters", str21, "F1", true, CSaveViewRules::Check_TooLong},
        {"20 characters", str20, "F1", true, CSaveViewRules::Check_Ok},
        {"20 CJK characters", QString(20, QChar(0x5317)), "F1", true, CSaveViewRules::Check_Ok},
        {"11 emoji are 22 code units", QString::fromUtf8(QByteArray("\xF0\x9F\x98\x80").repeated(11)), "F1", true,
         CSaveViewRules::Check_TooLong},
        {"slash and hyphen pass", "Gate A/B - east", "F1", true, CSaveViewRules::Check_Ok},
    };
    // The loop carries on past a mismatch, so every case is reported, each tagged with its szWhat.
    for (const CheckCase& c : cases)
        EXPECT_EQ(CSaveViewRules::CheckInput(c.strName, c.strFolderId, c.bUnique), c.eExpected) << c.szWhat;
}

TEST(SaveViewRules, MessagesAndLineBreaks)
{
    // Check_Ok maps to an empty QString, which the dialog's GetTip also returns when nothing is
    // refused.
    EXPECT_EQ(CSaveViewRules::MessageOf(CSaveViewRules::Check_Ok), QString());
    EXPECT_EQ(CSaveViewRules::MessageOf(CSaveViewRules::Check_NameEmpty), "The view name can not be null.");
    EXPECT_EQ(CSaveViewRules::MessageOf(CSaveViewRules::Check_FolderEmpty), "The folder can not be null!");
    EXPECT_EQ(CSaveViewRules::MessageOf(CSaveViewRules::Check_Forbidden), "\"&<>' is forbidden!");
    EXPECT_EQ(CSaveViewRules::MessageOf(CSaveViewRules::Check_NotUnique), "The view name has been exist.");
    EXPECT_EQ(CSaveViewRules::MessageOf(CSaveViewRules::Check_TooLong), "View name can not longer than 20!");

    // Each line break, a CRLF pair included, becomes one blank. Blanks are neither collapsed nor
    // trimmed here: "\nGate\n\nA\n" gives " Gate  A ", with two blanks in the middle.
    const std::pair<QString, QString> cases[] = {
        {"Gate\nA", "Gate A"},          {"Gate\r\nA", "Gate A"}, {"Gate\rA", "Gate A"},
        {"\nGate\n\nA\n", " Gate  A "}, {"Gate A", "Gate A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSaveViewRules::WithoutLineBreaks(c.first), c.second) << c.first.toStdString();
}

TEST(SaveViewRules, FolderListWalksTheFirstTopLevelFolderDepthFirst)
{
    // A model given no tree and a null model both yield an empty list rather than failing.
    Velmo::CViewTreeSortFilterProxyModel model(nullptr);
    EXPECT_TRUE(Entries(&model).empty());
    EXPECT_TRUE(Entries(nullptr).empty());

    model.SetTree(SampleTree());
    // Each level of depth adds two blanks of indent, and the order is depth first: F4 under F2
    // comes before F3, its parent's later sibling.
    const std::vector<std::pair<QString, QString>> vecExpected = {
        {"All views", "F1"}, {"  Gates", "F2"}, {"    Night shift", "F4"}, {"  Lobby", "F3"}};
    EXPECT_EQ(Entries(&model), vecExpected);

    // A node of another kind is not listed; the folders below it are.
    ViewTreeNode other = Folder("X", "Shared");
    other.nKind = 7;
    other.vecChild = {Folder("F5", "Inside")};
    model.SetTree({Folder("F1", "All views", {other})});
    // F5 keeps the four-blank indent of its real depth even though its parent is left out.
    const std::vector<std::pair<QString, QString>> vecInside = {{"All views", "F1"}, {"    Inside", "F5"}};
    EXPECT_EQ(Entries(&model), vecInside);
}

TEST(SaveViewRules, NameClashesOnlyWithTheViewsOfTheChosenFolder)
{
    Velmo::CViewTreeSortFilterProxyModel model(nullptr);
    model.SetTree(SampleTree());
    // Only view nodes count, and names match exactly and case-sensitively. Hall is a direct view
    // of F1, and Gate A and B a direct view of F2.
    EXPECT_TRUE(CSaveViewRules::NameExistsInFolder(&model, "F2", "Gate A and B"));
    EXPECT_TRUE(CSaveViewRules::NameExistsInFolder(&model, "F1", "Hall"));
    EXPECT_FALSE(CSaveViewRules::NameExistsInFolder(&model, "F3", "Gate A and B")) << "another folder's view";
    EXPECT_FALSE(CSaveViewRules::NameExistsInFolder(&model, "F1", "Gates")) << "a folder is not a view";
    EXPECT_FALSE(CSaveViewRules::NameExistsInFolder(&model, "F2", "gate a and b")) << "names are exact";
    // An unknown folder id or a null model answers false.
    EXPECT_FALSE(CSaveViewRules::NameExistsInFolder(&model, "nowhere", "Hall"));
    EXPECT_FALSE(CSaveViewRules::NameExistsInFolder(nullptr, "F1", "Hall"));
}

// ---- the dialog ----

class SaveTaskDlgTest : public ::testing::Test
{
protected:
    // The tree is set before the model reaches the dialog, so the folder box is filled as soon as
    // the model is handed over. show() is there because the tests check visibility and focus.
    void SetUp() override
    {
        m_model.SetTree(SampleTree());
        m_dlg.SetViewTreeModel(&m_model);
        m_dlg.show();
    }
    // Children are found by object name. findChild returns null if a name changes, which
    // FormAndFolderList asserts before anything else.
    QLineEdit* Name() { return m_dlg.findChild<QLineEdit*>("lineEdit"); }
    QComboBox* Folders() { return m_dlg.findChild<QComboBox*>("cmbDir"); }
    // Enters a name, chooses a folder by id (empty: leave as is) and presses OK.
    void PressOk(const QString& strName, const QString& strFolderId = QString())
    {
        Name()->setText(strName);
        if (!strFolderId.isEmpty())
            Folders()->setCurrentIndex(Folders()->findData(strFolderId));
        // Clicking OK runs the dialog's checks; a refused input leaves the dialog open.
        m_dlg.GetButton(QDialogButtonBox::Ok)->click();
    }

    // Declared before m_dlg, so the model is built first and destroyed after the dialog that holds
    // a pointer to it.
    Velmo::CViewTreeSortFilterProxyModel m_model{nullptr};
    Lvw::CSaveTaskDlg m_dlg;
};

TEST_F(SaveTaskDlgTest, FormAndFolderList)
{
    EXPECT_EQ(m_dlg.objectName(), "CSaveTaskDlg");
    ASSERT_NE(Name(), nullptr);
    ASSERT_NE(Folders(), nullptr);
    EXPECT_NE(qobject_cast<Lvw::CViewTreeCombox*>(Folders()), nullptr);
    EXPECT_EQ(m_dlg.findChild<QLabel*>("label")->text(), "View Name");
    EXPECT_EQ(m_dlg.findChild<QLabel*>("label_3")->text(), "View Group");
    EXPECT_EQ(m_dlg.GetTip(), QString());
    // The four entries are the sample tree's folders F1, F2, F4 and F3, in depth-first order.
    // Index 2 is F4 at depth two, hence its four blanks and UserRole id.
    ASSERT_EQ(Folders()->count(), 4);
    EXPECT_EQ(Folders()->currentIndex(), 0);
    EXPECT_EQ(Folders()->itemText(2), "    Night shift");
    EXPECT_EQ(Folders()->itemData(2, Qt::UserRole).toString(), "F4");
}

TEST_F(SaveTaskDlgTest, RefusedInputStaysInTheDialogWithItsMessage)
{
    const struct
    {
        QString strName;
        QString strFolderId;
        QString strTip;
    } cases[] = {
        {"   ", "F1", "The view name can not be null."},
        {"a<b", "F1", "\"&<>' is forbidden!"},
        {"100%", "F1", "\"&<>' is forbidden!"},
        {"a\\b", "F1", "\"&<>' is forbidden!"},
        {"Gate A and B", "F2", "The view name has been exist."},
        {"  Hall  ", "F1", "The view name has been exist."},
        {QString(21, 'x'), "F2", "View name can not longer than 20!"},
    };
    // One dialog serves every case. Each refusal must leave it visible, with its result still
    // Rejected, focus on the name field and the name marked.
    for (const auto& c : cases) {
        PressOk(c.strName, c.strFolderId);
        EXPECT_EQ(m_dlg.GetTip(), c.strTip) << c.strName.toStdString();
        EXPECT_TRUE(m_dlg.isVisible()) << c.strName.toStdString();
        EXPECT_EQ(m_dlg.result(), QDialog::Rejected);
        EXPECT_EQ(m_dlg.focusWidget(), Name()) << c.strName.toStdString();
        EXPECT_TRUE(Name()->property("errorState").toBool()) << "the name at fault is marked";
    }
    // Typing again clears the mark.
    Name()->setText("Hall 2");
    EXPECT_FALSE(Name()->property("errorState").toBool());
}

TEST_F(SaveTaskDlgTest, AcceptedInputIsTrimmedAndALineBreakBecomesABlank)
{
    // The break is replaced as soon as the text is set, not only when OK is pressed.
    Name()->setText("Gate\nnorth");
    EXPECT_EQ(Name()->text(), "Gate north") << "a typed or pasted line break";
    // F3 holds no view, so the name is free. The blanks around it are trimmed before GetInput
    // hands it out.
    PressOk("  Hall at night  ", "F3");
    EXPECT_FALSE(m_dlg.isVisible());
    EXPECT_EQ(m_dlg.result(), QDialog::Accepted);
    QString strName;
    QString strFolderId;
    m_dlg.GetInput(strName, strFolderId);
    EXPECT_EQ(strName, "Hall at night");
    EXPECT_EQ(strFolderId, "F3");

    // 20 characters are allowed.
    Lvw::CSaveTaskDlg dlg;
    dlg.SetViewTreeModel(&m_model);
    dlg.show();
    dlg.findChild<QLineEdit*>("lineEdit")->setText(QString(20, 'y'));
    dlg.GetButton(QDialogButtonBox::Ok)->click();
    // On failure the tip is printed, showing which check refused.
    EXPECT_EQ(dlg.result(), QDialog::Accepted) << dlg.GetTip().toStdString();
}

TEST_F(SaveTaskDlgTest, AnEmptyTreeLeavesNoFolderToChoose)
{
    // Emptying the tree empties the folder box, so the folder id is empty. The folder check
    // refuses, and focus goes to the box rather than the name.
    m_model.SetTree({});
    EXPECT_EQ(Folders()->count(), 0);
    PressOk("Gate");
    EXPECT_EQ(m_dlg.GetTip(), "The folder can not be null!");
    EXPECT_EQ(m_dlg.focusWidget(), Folders());
    EXPECT_TRUE(m_dlg.isVisible());
}

TEST_F(SaveTaskDlgTest, TheFolderListFollowsTheTreeAndKeepsTheChosenFolder)
{
    Folders()->setCurrentIndex(Folders()->findData("F3"));
    // A fetch of the tree ended with a folder added elsewhere.
    std::vector<ViewTreeNode> vecTree = SampleTree();
    // The new folder is inserted before F3 and shifts its index by one. The selection must
    // therefore follow the id, not the index.
    vecTree[0].vecChild.insert(vecTree[0].vecChild.begin(), Folder("F7", "Docks"));
    m_model.SetTree(vecTree);
    // Five entries: the four sample folders plus F7.
    EXPECT_EQ(Folders()->count(), 5);
    EXPECT_EQ(Folders()->currentData(Qt::UserRole).toString(), "F3");
    EXPECT_NE(Folders()->findData("F7"), -1);
}

TEST(ViewTreeCombox, AnnouncesItsPopupBeforeTheListOpens)
{
    Lvw::CViewTreeCombox box;
    box.addItem("a", "F1");
    box.show();
    // Starts true, so the expectation fails if the slot never runs.
    bool bOpenWhenAnnounced = true;
    QObject::connect(&box, &Lvw::CViewTreeCombox::sgnShowPopup, &box,
                     [&]() { bOpenWhenAnnounced = box.view()->isVisible(); });
    QSignalSpy spy(&box, SIGNAL(sgnShowPopup()));
    box.showPopup();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(bOpenWhenAnnounced);
    // Closes the popup so none outlives the box.
    box.hidePopup();
}

// ---- the command on a live window ----

class SaveViewCommandTest : public LiveTest::LiveWndTest
{
protected:
    void SetUp() override
    {
        LiveWndTest::SetUp();
        m_services.m_group.SetViewTree(SampleTree());
        // With an AddView result of 0 saves succeed; the refusal test sets other results per
        // round.
        m_services.m_group.SetAddViewResult(0);
        // Created after the base SetUp, which makes m_pWnd and its view saver.
        m_pSpySaved.reset(new QSignalSpy(&m_pWnd->GetViewSaver(), SIGNAL(sgnViewSaved(int, QString))));
    }

    // While the next SaveView runs its dialog: fills it and presses OK (or Cancel when strName is null). The
    // dialog waits for the platform's answer; one still open then is handed to fnStillOpen (a refusal shown in
    // place; without it that is a failure) and cancelled.
    void AnswerDialog(const QString& strName, const QString& strFolderId,
                      std::function<void(Lvw::CSaveTaskDlg*)> fnStillOpen = nullptr)
    {
        // The zero-delay timer fires only once an event loop runs. While SaveView shows its
        // dialog, that loop lets the lambda find the dialog and drive it.
        QTimer::singleShot(0, m_pWnd, [this, strName, strFolderId, fnStillOpen]() {
            auto* pDlg = m_pWnd->findChild<Lvw::CSaveTaskDlg*>();
            if (pDlg == nullptr) {
                ADD_FAILURE() << "no save-view dialog";
                return;
            }
            m_bDialogShown = true;
            // The tree arrives from its fetch while the dialog is open.
            PyrandelTest::WaitFor([pDlg, strFolderId]() {
                auto* pBox = pDlg->findChild<QComboBox*>("cmbDir");
                return strFolderId.isEmpty() || pBox->findData(strFolderId) >= 0;
            });
            // A null QString means cancel. An empty but non-null name would be typed into the
            // field instead.
            if (strName.isNull()) {
                pDlg->GetButton(QDialogButtonBox::Cancel)->click();
                return;
            }
            pDlg->findChild<QLineEdit*>("lineEdit")->setText(strName);
            auto* pBox = pDlg->findChild<QComboBox*>("cmbDir");
            pBox->setCurrentIndex(pBox->findData(strFolderId));
            // The guard becomes null if the dialog is deleted while the answer is awaited, so the
            // checks after it never touch a freed dialog.
            QPointer<Lvw::CSaveTaskDlg> pGuard(pDlg);
            // Counted before the click, so only a new sgnViewSaved ends the wait below.
            const int nSavedBefore = m_pSpySaved->count();
            pDlg->GetButton(QDialogButtonBox::Ok)->click();
            // A store asked for keeps the dialog open until the platform answers.
            if (pDlg->GetTip() == "Saving...")
                PyrandelTest::WaitFor([&] { return m_pSpySaved->count() > nSavedBefore; });
            // A dialog still visible after the answer refused in place. It goes to fnStillOpen,
            // and reject then ends its run so SaveView can return.
            if (pGuard != nullptr && pGuard->isVisible()) {
                if (fnStillOpen)
                    fnStillOpen(pGuard);
                else
                    ADD_FAILURE() << "the dialog refused: " << pGuard->GetTip().toStdString();
                pGuard->reject();
            }
        });
    }
    // Returns at once if a save was already signalled; otherwise waits up to sixty seconds for
    // one.
    bool WaitSaved() { return m_pSpySaved->count() > 0 || m_pSpySaved->wait(60000); }
    // Collects the text of each notification posted since the spy was last cleared.
    QStringList Notices() const
    {
        QStringList list;
        for (const QList<QVariant>& args : m_spyNotice)
            list << args.at(0).toString();
        return list;
    }

    bool m_bDialogShown = false;
    // Spies on the process-wide notifier, so it sees notices from any window. The refusal test
    // clears it between rounds.
    QSignalSpy m_spyNotice{&RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance(),
                           SIGNAL(SignalNotificationAdded(QString))};
    std::unique_ptr<QSignalSpy> m_pSpySaved;
};

TEST_F(SaveViewCommandTest, TheLiveCellsAreStoredUnderTheChosenNameAndLogged)
{
    // Cells are stored ordered by cell index, not by opening order. C2, opened second at index 5,
    // comes last in vecExpected.
    ASSERT_EQ(Open("C1", 0, 1), 0);
    ASSERT_EQ(Open("C2", 5, 3), 0);
    ASSERT_EQ(Open("C3", 2, 0), 0);
    // The blanks around the name are typed on purpose; the stored name must come out trimmed.
    AnswerDialog("  Morning gate ", "F2");
    EXPECT_EQ(m_pWnd->SaveView(), 0);
    ASSERT_TRUE(WaitSaved());
    EXPECT_TRUE(m_bDialogShown);
    EXPECT_EQ(m_pSpySaved->at(0).at(0).toInt(), 0);

    const auto vecAdded = m_services.m_group.AddedViews();
    ASSERT_EQ(vecAdded.size(), 1u);
    EXPECT_EQ(vecAdded[0].strModule, "002001");
    EXPECT_EQ(vecAdded[0].strFolderId, "F2");
    EXPECT_EQ(vecAdded[0].view.strName, "Morning gate");
    EXPECT_EQ(vecAdded[0].view.nSplit, 16);
    const std::vector<Quorin::ViewCell> vecExpected = {{0, "C1", 1}, {2, "C3", 1}, {5, "C2", 3}};
    EXPECT_EQ(vecAdded[0].view.vecCell, vecExpected);
    const std::vector<std::string> vecLog = {"2|002001|Add view node"};
    EXPECT_EQ(m_services.m_user.OperationLog(), vecLog);
    // The dialog is gone once SaveView returns, so each save builds a new one.
    EXPECT_TRUE(m_pWnd->findChild<Lvw::CSaveTaskDlg*>() == nullptr) << "the dialog lives for one save";
}

TEST_F(SaveViewCommandTest, CancelOrARefusalStoresAndLogsNothingAndTheOperatorIsTold)
{
    ASSERT_EQ(Open("C1", 0), 0);
    // A null name presses Cancel. SaveView still returns 0 but adds no view.
    AnswerDialog(QString(), QString());
    EXPECT_EQ(m_pWnd->SaveView(), 0);
    EXPECT_TRUE(m_bDialogShown);
    EXPECT_TRUE(m_services.m_group.AddedViews().empty());

    // The platform refuses: the name was taken in the meantime, or it fails. The dialog stays open with the
    // refusal in its red line and the name still typed; nothing goes to the notification area.
    const std::pair<int, QString> refusals[] = {{Quorin::View_NameExists, "The view name has been exist."},
                                                {Quorin::View_UnknownFolder, "Failed to save the view."},
                                                {-1, "Failed to save the view."}};
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.first);
        m_services.m_group.SetAddViewResult(refusal.first);
        // Both spies are cleared, so each round's WaitSaved and Notices see only that round.
        m_pSpySaved->clear();
        m_spyNotice.clear();
        bool bShownInPlace = false;
        // Runs only while the refused dialog is still open, which sets bShownInPlace.
        AnswerDialog("Late shift", "F3", [&](Lvw::CSaveTaskDlg* pDlg) {
            bShownInPlace = true;
            EXPECT_EQ(pDlg->GetTip(), refusal.second);
            EXPECT_EQ(pDlg->findChild<QLineEdit*>("lineEdit")->text(), "Late shift");
            EXPECT_TRUE(pDlg->GetButton(QDialogButtonBox::Ok)->isEnabled()) << "the operator may try again";
        });
        EXPECT_EQ(m_pWnd->SaveView(), 0);
        ASSERT_TRUE(WaitSaved());
        // The saved signal carries the platform's result code, the one set for this round.
        EXPECT_EQ(m_pSpySaved->at(0).at(0).toInt(), refusal.first);
        EXPECT_TRUE(bShownInPlace) << "the refusal closed the dialog";
        EXPECT_TRUE(Notices().isEmpty()) << Notices().join('|').toStdString();
    }
    EXPECT_TRUE(m_services.m_user.OperationLog().empty()) << "nothing was added";
}

TEST_F(SaveViewCommandTest, NothingToSaveOrAPlayedBackCellAsksNoName)
{
    // No cell is open: SaveView returns 0 but only posts a notice.
    EXPECT_EQ(m_pWnd->SaveView(), 0);
    EXPECT_TRUE(Notices().contains("No video is playing, there is no view to save."));

    ASSERT_EQ(Open("C1", 0), 0);
    // A cell with a playback channel id blocks saving before any name is asked for.
    m_pWnd->GetLiveWndInfo(0)->strPlaybackChannelId = "C1"; // the cell plays a recording back
    EXPECT_EQ(m_pWnd->SaveView(), 0);
    EXPECT_TRUE(Notices().contains("Multi-preview, do not save view."));
    m_pWnd->GetLiveWndInfo(0)->strPlaybackChannelId.clear();

    // Neither refusal opened the dialog, and nothing was added.
    EXPECT_FALSE(m_bDialogShown);
    EXPECT_TRUE(m_services.m_group.AddedViews().empty());
}

TEST_F(SaveViewCommandTest, WithoutAChannelDirectoryTheCommandIsRefused)
{
    // Copies the current services, drops the group manager and announces the change, so a window
    // created afterwards finds none.
    Orvex::CServiceDirectory::Services services = Orvex::CServiceDirectory::Instance().Get();
    services.pGroupManager = nullptr;
    Orvex::CServiceDirectory::Instance().Announce(services);
    auto* pWnd = NewWindow();
    // Without a group manager SaveView returns -4, and the window has no view tree model.
    EXPECT_EQ(pWnd->SaveView(), -4);
    EXPECT_EQ(pWnd->GetViewTreeModel(), nullptr);
    // A window from NewWindow belongs to the test, which uninitialises it and then deletes it.
    pWnd->Uninit();
    delete pWnd;
}

} // namespace
