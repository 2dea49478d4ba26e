// The baseline of startup_bench: a bare Qt Widgets window with the kinds of controls the
// program's window has, in a program that links Qt alone.
//
//   startup_bare_window --child bare [--stay]
// Without --stay it prints when its window is exposed with the loop idle, and its resident
// memory then, and ends; with --stay it runs until it is ended.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QWindow>
#include <cstring>

#include "support/BenchUtil.h"

namespace {

/// Reports on the first turn of the loop at which the window is exposed, as startup_bench's
/// own children do.
void reportWhenExposed(QWidget* window) {
    if (window->windowHandle() && window->windowHandle()->isExposed()) {
        std::printf("idle_at_ms %.3f rss_mib %.2f\n", monotonicMs(), residentMiB());
        std::fflush(stdout);
        QCoreApplication::exit(0);
        return;
    }
    QTimer::singleShot(0, window, [window] { reportWhenExposed(window); });
}

/// The kinds of controls the program's window has, laid out the same way (the 65 buttons in a
/// scroll area, so the window has the program's size), nothing else.
int bareWindow(int argc, char** argv, bool stay) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu("File")->addAction("Open");
    auto* client = new QWidget;
    auto* row = new QHBoxLayout(client);
    auto* pages = new QTabWidget;
    pages->addTab(new QPlainTextEdit, "Text");
    auto* other = new QTabWidget;
    auto* list = new QWidget;
    auto* listColumn = new QVBoxLayout(list);
    listColumn->addWidget(new QLineEdit);
    listColumn->addWidget(new QTableView);
    other->addTab(list, "List");
    auto* board = new QWidget;
    auto* boardColumn = new QVBoxLayout(board);
    for (int i = 0; i < 65; ++i)
        boardColumn->addWidget(new QPushButton(QString("Button %1").arg(i)));
    auto* boardArea = new QScrollArea;
    boardArea->setWidgetResizable(true);
    boardArea->setWidget(board);
    other->addTab(boardArea, "Board");
    pages->addTab(other, "Other");
    row->addWidget(pages, 1);
    auto* panel = new QGroupBox("Attributes");
    auto* panelColumn = new QVBoxLayout(panel);
    panelColumn->addWidget(new QSlider(Qt::Vertical));
    panelColumn->addWidget(new QSlider(Qt::Vertical));
    panelColumn->addWidget(new QLabel("50"));
    panelColumn->addWidget(new QCheckBox("Option"));
    panelColumn->addWidget(new QComboBox);
    panelColumn->addWidget(new QPushButton("Speak"));
    row->addWidget(panel);
    window.setCentralWidget(client);
    window.resize(986, 720);
    window.show();
    if (!stay) QTimer::singleShot(0, &window, [&window] { reportWhenExposed(&window); });
    return application.exec();
}

}  // namespace

int main(int argc, char** argv) {
    const bool stay = argc >= 4 && std::strcmp(argv[3], "--stay") == 0;
    return bareWindow(argc, argv, stay);
}
