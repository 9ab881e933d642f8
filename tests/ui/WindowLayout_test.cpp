// Every registered window as a new user meets it, on a 1366 x 768 screen at scale 1 and at
// scale 2 (the screen and the scale come from the environment CTest gives the two runs): each
// window the menu opens (MDI child, top-level window or modal dialog) is checked after its
// first showing. No two visible sibling controls overlap, every visible control lies inside
// its parent, every label, button, group and grid header text fits its control's width (font
// metrics), every grid shows at least three rows (all its rows when it has fewer), the window
// fits the main window's work area (a top-level one the screen, clear of the menus) and the main
// window fits the screen. A picture of each window is left in the build folder ("layout/").
#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>

#include "SimMainRig.h"
#include "programs/ui/TStringGridView.h"
#include "results/ui/TCNumeFs.h"
#include "shell/app/WindowRegistration.h"
#include "shell/ui/ElidedLabel.h"
#include "shell/ui/TCWPSetting.h"
#include "shell/ui/TFileDialog.h"
#include "shell/ui/TFormPosition.h"
#include "shell/ui/TPrint.h"
#include "shell/ui/TWindowKit.h"

namespace {

// Windows whose form draws controls over each other on purpose: the window's class, the
// check's kind and the control's object name ("*" for any), with the reason.
struct Exception {
    const char* window;
    const char* kind;
    const char* control;
    const char* reason;
};
const Exception kExceptions[] = {
    // The live wave monitor puts each chart's spindle and program choices on the caption line
    // of the chart's group (and the first ones on the tab row's edge): the choices belong to
    // the group they stand on.
    {"TCWaveO", "overlap", "GroupBox*", "choices on their chart group's caption line"},
    {"TCWaveO", "overlap", "TabControl*", "choices on their chart group's caption line"},
    // The receive filter's caption row runs on over the grid's scroll bar, its last cell cut
    // by the window's edge as the form draws it.
    {"TCRese", "columns", "StringGridH", "caption row over the grid's scroll bar"},
    {"TCRese", "cell", "StringGridH", "caption row over the grid's scroll bar"},
};

bool excepted(const QString& window, const QString& kind, const QString& control) {
    for (const Exception& e : kExceptions) {
        const QString pattern = QString::fromLatin1(e.control);
        const bool matches =
            pattern.endsWith('*') ? control.startsWith(pattern.chopped(1)) : control == pattern;
        if (window == e.window && kind == e.kind && matches) return true;
    }
    return false;
}

// Closes every modal dialog and popup menu as soon as the event loop (or a nested one) runs,
// after inspect has looked at the dialog.
class ModalCloser {
public:
    explicit ModalCloser(std::function<void(QWidget*)> inspect) : inspect_(std::move(inspect)) {
        timer_.setInterval(60);
        QObject::connect(&timer_, &QTimer::timeout, [this] { closeOne(); });
        timer_.start();
    }
    int closed = 0;

private:
    void closeOne() {
        if (QWidget* p = QApplication::activePopupWidget()) {
            p->close();
            return;
        }
        QWidget* m = QApplication::activeModalWidget();
        if (!m) return;
        ++closed;
        if (!seen_.contains(m)) {
            seen_.insert(m);
            inspect_(m);
        }
        if (auto* d = qobject_cast<QDialog*>(m))
            d->reject();
        else
            m->close();
    }
    std::function<void(QWidget*)> inspect_;
    QSet<QWidget*> seen_;
    QTimer timer_;
};

void runEvents(int ms) {
    waitFor(
        [] {
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return false;
        },
        ms);
}

QSet<QWidget*> visibleTopLevels(QWidget* main) {
    QSet<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != main && w->isVisible() && !qobject_cast<QMenu*>(w)) out.insert(w);
    return out;
}

QString nameOf(const QWidget* w) {
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName();
}

// The widest line of text in fm, mnemonic ampersands left out.
int textWidth(const QFontMetrics& fm, QString text) {
    text.replace("&&", "\x01");
    text.remove('&');
    text.replace("\x01", "&");
    int w = 0;
    for (const QString& line : text.split('\n')) w = qMax(w, fm.horizontalAdvance(line));
    return w;
}

// Controls drawn by one widget whose children are its own parts, not further controls.
bool isLeaf(const QWidget* w) {
    if (qobject_cast<const QScrollArea*>(w) || qobject_cast<const QTabWidget*>(w) ||
        qobject_cast<const QStackedWidget*>(w))
        return false;
    return qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QLabel*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QProgressBar*>(w) ||
           qobject_cast<const QTabBar*>(w) || qobject_cast<const QMenuBar*>(w) ||
           qobject_cast<const QToolBar*>(w) || qobject_cast<const QStatusBar*>(w) ||
           w->inherits("QChartView") || w->inherits("QSplitterHandle");
}

class LayoutCheck {
public:
    LayoutCheck(QWidget* window, QStringList& problems)
        : window_(window),
          class_(QString::fromLatin1(window->metaObject()->className())),
          problems_(problems) {}

    void run() { container(window_, true); }

private:
    void report(const QString& kind, const QWidget* control, const QString& what) {
        if (excepted(class_, kind, nameOf(control))) return;
        problems_ << QString("%1 (%2): %3 %4: %5")
                         .arg(class_, window_->windowTitle(), kind, nameOf(control), what);
    }

    // The controls laid directly on parent (a tab widget's or a stacked widget's current page,
    // a scroll area's widget stand in for it).
    QList<QWidget*> controlsOf(QWidget* parent) {
        QList<QWidget*> out;
        for (QObject* o : parent->children()) {
            auto* c = qobject_cast<QWidget*>(o);
            if (!c || c->isWindow() || !c->isVisibleTo(window_)) continue;
            if (c->objectName().startsWith("qt_") && !qobject_cast<QStackedWidget*>(c)) continue;
            if (qobject_cast<QMenu*>(c)) continue;
            out << c;
        }
        return out;
    }

    void container(QWidget* parent, bool checkInside) {
        if (auto* tabs = qobject_cast<QTabWidget*>(parent)) {
            if (QWidget* page = tabs->currentWidget()) container(page, true);
            return;
        }
        if (auto* stack = qobject_cast<QStackedWidget*>(parent)) {
            if (QWidget* page = stack->currentWidget()) container(page, true);
            return;
        }
        if (auto* area = qobject_cast<QScrollArea*>(parent)) {
            if (QWidget* inner = area->widget()) container(inner, false);
            return;
        }
        const QList<QWidget*> controls = controlsOf(parent);
        for (int i = 0; i < controls.size(); ++i) {
            QWidget* a = controls[i];
            const QRect ra = a->geometry();
            if (ra.width() <= 0 || ra.height() <= 0) continue;
            if (checkInside && !parent->rect().contains(ra))
                report("outside", a,
                       QString("%1,%2 %3x%4 outside its parent %5 (%6x%7)")
                           .arg(ra.x())
                           .arg(ra.y())
                           .arg(ra.width())
                           .arg(ra.height())
                           .arg(nameOf(parent))
                           .arg(parent->width())
                           .arg(parent->height()));
            for (int j = i + 1; j < controls.size(); ++j) {
                QWidget* b = controls[j];
                const QRect both = ra.intersected(b->geometry());
                if (both.width() > 1 && both.height() > 1)
                    report("overlap", a,
                           QString("overlaps %1 by %2x%3")
                               .arg(nameOf(b))
                               .arg(both.width())
                               .arg(both.height()));
            }
            control(a);
            if (!isLeaf(a)) container(a, true);
        }
    }

    void needWidth(const QWidget* c, int need, const QString& text) {
        if (need > c->width())
            report("text", c,
                   QString("\"%1\" needs %2 px, has %3").arg(text).arg(need).arg(c->width()));
    }

    void control(QWidget* c) {
        const QFontMetrics fm = c->fontMetrics();
        QStyle* style = c->style();
        if (auto* e = qobject_cast<ElidedLabel*>(c)) {
            if (e->Elided()) report("text", c, QString("\"%1\" drawn cut").arg(e->text()));
        } else if (auto* l = qobject_cast<QLabel*>(c)) {
            const QString t = l->text();
            if (t.isEmpty() || l->wordWrap() || !l->pixmap().isNull()) return;
            int w = 0;
            if (Qt::mightBeRichText(t) && l->textFormat() != Qt::PlainText) {
                QTextDocument doc;
                doc.setDefaultFont(l->font());
                doc.setDocumentMargin(0);
                doc.setHtml(t);
                w = int(doc.idealWidth() + 0.99);
            } else {
                // Trailing blanks draw nothing.
                QString shown = t;
                while (shown.endsWith(' ')) shown.chop(1);
                w = textWidth(fm, shown);
            }
            const int frame = l->frameWidth() * 2 + l->margin() * 2 + qMax(0, l->indent());
            needWidth(c, w + frame, t);
        } else if (auto* b = qobject_cast<QPushButton*>(c)) {
            if (b->text().isEmpty()) return;
            // The text inside the button's frame.
            int need =
                textWidth(fm, b->text()) + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth);
            if (!b->icon().isNull()) need += b->iconSize().width() + 4;
            needWidth(c, need, b->text());
        } else if (qobject_cast<QCheckBox*>(c) || qobject_cast<QRadioButton*>(c)) {
            auto* b = static_cast<QAbstractButton*>(c);
            if (b->text().isEmpty()) return;
            needWidth(c, b->sizeHint().width(), b->text());
        } else if (auto* t = qobject_cast<QToolButton*>(c)) {
            if (t->text().isEmpty() || t->toolButtonStyle() == Qt::ToolButtonIconOnly) return;
            int need = textWidth(fm, t->text()) + 6;
            if (t->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !t->icon().isNull())
                need += t->iconSize().width() + 4;
            needWidth(c, need, t->text());
        } else if (auto* g = qobject_cast<QGroupBox*>(c)) {
            if (g->title().isEmpty()) return;
            int need = textWidth(fm, g->title()) + 16;
            if (g->isCheckable()) need += style->pixelMetric(QStyle::PM_IndicatorWidth) + 4;
            needWidth(c, need, g->title());
        } else if (auto* v = qobject_cast<QTableView*>(c)) {
            grid(v);
        } else if (auto* sg = qobject_cast<TStringGridView*>(c)) {
            // An owner-drawn grid: its fixed rows and its first three others.
            const int want = qMin(3, sg->RowCount() - sg->FixedRows());
            if (want <= 0) return;
            const int need = (sg->FixedRows() + want) * (sg->RowHeight() + 1);
            if (need > sg->viewport()->height())
                report("rows", c,
                       QString("shows %1 px of the %2 px its fixed rows and first %3 rows need")
                           .arg(sg->viewport()->height())
                           .arg(need)
                           .arg(want));
        }
    }

    void grid(QTableView* v) {
        QAbstractItemModel* m = v->model();
        if (!m) return;
        QHeaderView* h = v->horizontalHeader();
        if (h->isVisible()) {
            const QFontMetrics hfm = h->fontMetrics();
            const int margin = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
            for (int col = 0; col < m->columnCount(); ++col) {
                if (h->isSectionHidden(col) || h->sectionSize(col) <= 0) continue;
                const QString t = m->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
                if (t.isEmpty()) continue;
                const int need = textWidth(hfm, t) + margin;
                if (need > h->sectionSize(col))
                    report("header", v,
                           QString("column %1 \"%2\" needs %3 px, has %4")
                               .arg(col)
                               .arg(t)
                               .arg(need)
                               .arg(h->sectionSize(col)));
            }
        }
        // A grid made to show all its columns shows them whole: a last column cut by the
        // viewport's edge is a window too narrow (grids that scroll by design show more than
        // a column less than they hold).
        int total = 0, last = 0;
        for (int col = 0; col < m->columnCount(); ++col)
            if (!v->isColumnHidden(col)) total += last = v->columnWidth(col);
        const int shown = v->viewport()->width();
        if (total > shown && total - shown < last)
            report("columns", v,
                   QString("shows %1 px of the %2 px its columns take").arg(shown).arg(total));
        // Cell texts (a grid's fixed cells are cells like the others): each inside its column.
        const int cellMargin =
            2 * (v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1);
        for (int row = 0; row < qMin(m->rowCount(), 64); ++row) {
            if (v->isRowHidden(row)) continue;
            for (int col = 0; col < m->columnCount(); ++col) {
                if (v->isColumnHidden(col) || v->columnWidth(col) <= 0) continue;
                if (v->rowSpan(row, col) > 1 || v->columnSpan(row, col) > 1) continue;
                const QModelIndex at = m->index(row, col);
                const QString t = at.data(Qt::DisplayRole).toString();
                if (t.isEmpty()) continue;
                const QVariant f = at.data(Qt::FontRole);
                const QFontMetrics cfm(f.isValid() ? f.value<QFont>() : v->font());
                const int need = textWidth(cfm, t) + cellMargin;
                if (need > v->columnWidth(col))
                    report("cell", v,
                           QString("row %1 column %2 \"%3\" needs %4 px, has %5")
                               .arg(row)
                               .arg(col)
                               .arg(t)
                               .arg(need)
                               .arg(v->columnWidth(col)));
            }
        }
        // The grid's rows the viewport shows whole (its fixed rows count like any other).
        const int rows = m->rowCount();
        const int want = qMin(3, rows);
        if (want <= 0) return;
        int height = 0;
        for (int r = 0; r < want; ++r)
            height += v->verticalHeader()->isSectionHidden(r) ? 0 : v->rowHeight(r);
        if (height > v->viewport()->height())
            report("rows", v,
                   QString("shows %1 px of the %2 px its first %3 rows need")
                       .arg(v->viewport()->height())
                       .arg(height)
                       .arg(want));
    }

    QWidget* window_;
    QString class_;
    QStringList& problems_;
};

QString scaleName() {
    const QString s = qEnvironmentVariable("QT_SCALE_FACTOR");
    return s.isEmpty() ? QString("1x") : s + "x";
}

void savePicture(QWidget* frame, const QString& name) {
    const QString dir = QString(OSTELIN_BUILD_DIR) + "/layout";
    QDir().mkpath(dir);
    frame->grab().save(dir + "/" + name + "-" + scaleName() + ".png");
}

}  // namespace

TEST(WindowLayout, EveryRegisteredWindowFitsItsScreenAndItsTexts) {
    SimMainRig rig(2);
    RegisterProgramWindows();
    const std::vector<int> tags = TMain::RegisteredTags();
    ASSERT_GT(tags.size(), 40u);
    rig.messages.setAnswer(TMsge::IDNO);
    TFileDialog::Hook = [](const TFileDialog::Request&) { return QString(); };
    TPrint::Hook = [](const QString&) { return QString(); };
    IniFile(home::file("Forms.zin")).writeBool("Main", "MainMenu_Debug", true);
    rig.start(0);
    DBase->UserLevel = 1;
    runEvents(100);
    TMain* main = rig.main.get();
    QMdiArea* mdi = main->ClientArea();
    QScreen* screen = main->screen();
    const QRect avail = screen->availableGeometry();
    std::printf("window layout: screen %dx%d at scale %s, work area %dx%d\n", avail.width(),
                avail.height(), qPrintable(scaleName()), mdi->viewport()->width(),
                mdi->viewport()->height());

    QStringList problems;
    // The main window itself fits its screen.
    if (!avail.contains(main->frameGeometry()))
        problems << QString("main window %1x%2 does not fit the screen %3x%4")
                        .arg(main->frameGeometry().width())
                        .arg(main->frameGeometry().height())
                        .arg(avail.width())
                        .arg(avail.height());
    savePicture(main, "0000-TMain");
    // The menus and tool bars a top-level window must leave free.
    QRect bars = main->menuBar()->geometry();
    for (QToolBar* t : main->findChildren<QToolBar*>())
        if (t->isVisible()) bars = bars.united(t->geometry());
    bars.moveTopLeft(main->mapToGlobal(bars.topLeft()));

    int tagNow = 0;
    auto checkWindow = [&](QWidget* w, QWidget* frame, bool inMdi) {
        LayoutCheck(w, problems).run();
        const QString cls = QString::fromLatin1(w->metaObject()->className());
        if (inMdi) {
            const QRect area = mdi->viewport()->rect();
            if (!area.contains(frame->geometry()))
                problems << QString("%1: frame %2,%3 %4x%5 does not fit the work area %6x%7")
                                .arg(cls)
                                .arg(frame->x())
                                .arg(frame->y())
                                .arg(frame->width())
                                .arg(frame->height())
                                .arg(area.width())
                                .arg(area.height());
        } else {
            const QRect g = frame->frameGeometry();
            if (!avail.contains(g))
                problems << QString("%1: %2x%3 does not fit the screen")
                                .arg(cls)
                                .arg(g.width())
                                .arg(g.height());
            if (g.intersects(bars))
                problems << QString("%1: lies over the main window's menus or tool bars").arg(cls);
        }
        savePicture(frame, QString("%1-%2").arg(tagNow, 5, 10, QChar('0')).arg(cls));
    };
    ModalCloser closer([&](QWidget* m) { checkWindow(m, m, false); });

    int checked = 0;
    for (int tag : tags) {
        const int menuTag = tag == 30100 ? 3010 : tag;
        QAction* item = main->ActionByTag(menuTag);
        if (!item) continue;
        SCOPED_TRACE("Tag " + std::to_string(tag));
        tagNow = tag;
        const QSet<QWidget*> topBefore = visibleTopLevels(main);
        const int modalsBefore = closer.closed;
        item->trigger();
        if (tag == 30100) {
            QMenu* popup = main->PopupMenu();
            ASSERT_FALSE(popup->actions().isEmpty());
            popup->actions().first()->trigger();
            popup->close();
        }
        runEvents(250);
        for (QMdiSubWindow* s : mdi->subWindowList())
            if (s->isVisible() && s->widget()) {
                checkWindow(s->widget(), s, true);
                ++checked;
            }
        for (QWidget* w : visibleTopLevels(main) - topBefore) {
            checkWindow(w, w, false);
            ++checked;
        }
        checked += closer.closed - modalsBefore;

        for (QMdiSubWindow* s : mdi->subWindowList()) s->close();
        for (QWidget* w : visibleTopLevels(main) - topBefore) w->close();
        waitFor(
            [&] {
                QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return mdi->subWindowList().isEmpty() &&
                       (visibleTopLevels(main) - topBefore).isEmpty() &&
                       !QApplication::activeModalWidget();
            },
            3000);
        for (QMdiSubWindow* s : mdi->subWindowList()) delete s;
    }

    // Windows that other windows open, not the menus: the work position names dialog and the
    // numerical file viewer's search window.
    tagNow = 0;
    {
        auto* names = new TCWPSetting(main);
        names->show();
        runEvents(250);
        checkWindow(names, names, false);
        if (names->width() < TWindowKit::TitleWidth(names))
            problems << QString("TCWPSetting: %1 px wide, its title needs %2")
                            .arg(names->width())
                            .arg(TWindowKit::TitleWidth(names));
        ++checked;
        delete names;
    }
    {
        auto* search = new TCNumeFs(nullptr);
        search->ShowNormal();
        runEvents(250);
        checkWindow(search, TFormPosition::Frame(search), true);
        ++checked;
        delete TFormPosition::Frame(search);
    }
    runEvents(50);

    TFileDialog::Hook = nullptr;
    TPrint::Hook = nullptr;
    EXPECT_GT(checked, 40);
    std::printf("window layout: %d windows checked, %lld problems\n", checked,
                static_cast<long long>(problems.size()));
    EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
}
