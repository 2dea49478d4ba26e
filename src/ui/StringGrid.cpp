/*
 * Shows phrases one to a row and turns the user's clicks and keys into SelectCell signals. The
 * rows live in a PhraseListModel that the grid creates and reads back through RowCount and Cell;
 * an edit made in place comes back from the model and leaves as EditCell. SelectCell is sent from
 * the mouse and key handlers, not from selection changes, so code that moves the current row sends
 * none.
 */
#include "ui/StringGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/ErrorBoundary.h"
#include "ui/PhraseListModel.h"

StringGrid::StringGrid(QWidget* parent) : QTableView(parent), rows(new PhraseListModel(this)) {
    setModel(rows);
    setRows({});
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // Fixed row heights keep scrolling smooth with a hundred thousand rows.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A click or typing opens no editor; it takes a call to edit().
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrap(false);
    setTabKeyNavigation(false);
    connect(rows, &PhraseListModel::edited, this, guarded(this, &StringGrid::rowEdited));
}

void StringGrid::rowEdited(int row, const QString& text) {
    emit EditCell(row, text);
}

void StringGrid::setRows(const QStringList& lines) {
    rows->setPhrases(lines.isEmpty() ? QStringList{QString()} : lines);
}

int StringGrid::RowCount() const {
    return rows->rowCount();
}

QString StringGrid::Cell(int row) const {
    return rows->phrase(row);
}

void StringGrid::setDefaultColumnWidth(int width) {
    horizontalHeader()->setDefaultSectionSize(qMax(width, 1));
    setColumnWidth(0, qMax(width, 1));
}

void StringGrid::mousePressEvent(QMouseEvent* event) {
    QTableView::mousePressEvent(event);
    // The base class has handled the press by now, so its selection is up to date when SelectCell
    // goes out.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && event->button() == Qt::LeftButton)
        emit SelectCell(index.column(), index.row());
}

void StringGrid::keyPressEvent(QKeyEvent* event) {
    const QModelIndex before = currentIndex();
    // Return, Enter and Space say the current row again, as a click on it does.
    if (before.isValid() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                             event->key() == Qt::Key_Space)) {
        emit SelectCell(before.column(), before.row());
        return;
    }
    // The base class moves the current row; comparing before and after leaves out keys that moved
    // nothing, such as Down on the last row.
    QTableView::keyPressEvent(event);
    const QModelIndex after = currentIndex();
    if (after.isValid() && after != before) emit SelectCell(after.column(), after.row());
}
