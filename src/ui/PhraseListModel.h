#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <vector>

/// The phrases the grid shows, kept densely: one string holding every phrase and the offset
/// where each begins, so a list of a hundred thousand phrases costs little more than its text.
/// A row holding a phrase can be edited in place.
class PhraseListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setPhrases(const QStringList& phrases);
    QString phrase(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    /// An edit in place is not kept here: it is asked for through edited, and the rows come
    /// back from the phrase file once it is written.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    void edited(int row, const QString& text);

private:
    QString text;
    std::vector<qsizetype> starts;  // one more than there are phrases: the end of the last
};
