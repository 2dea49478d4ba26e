#pragma once

#include <QStringList>
#include <QTableView>

class PhraseListModel;

/// A one-column grid of phrases. It reports every selection the user makes (a mouse press,
/// also on the row already selected, a key that moves to another row, or Return, Enter or
/// Space on the current row) through SelectCell; filling it never does. A row edited in place
/// is reported through EditCell and keeps its text until new rows are set.
class StringGrid : public QTableView {
    Q_OBJECT
public:
    explicit StringGrid(QWidget* parent);

    /// Replaces the rows; the grid keeps at least one row, empty when there are no lines.
    void setRows(const QStringList& lines);
    int RowCount() const;
    QString Cell(int row) const;
    void setDefaultColumnWidth(int width);

signals:
    void SelectCell(int ACol, int ARow);
    /// A row was edited in place (F2 or edit()) to text, which differs from the row's phrase.
    void EditCell(int ARow, const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rowEdited(int row, const QString& text);

    PhraseListModel* rows;
};
