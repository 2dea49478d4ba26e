#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

#include "text/PronunciationFile.h"

class QLabel;
class QPushButton;
class QTableWidget;

/// "Pronunciations…": a table of the dictionary's entries to add, edit and remove, each
/// checked as it is typed (a cell with a problem is marked and the problem shown under the
/// table; OK refuses while one is left), with "Say it" for the selected entry, and Import and
/// Export in the dictionary's file format. Works from the keyboard: Tab through the table and
/// buttons, F2 or typing edits a cell, Space toggles a flag, Insert adds and Delete removes.
class PronunciationDialog : public QDialog {
    Q_OBJECT
public:
    PronunciationDialog(const QList<PronunciationEntry>& entries, QWidget* parent = nullptr);

    /// The entries as the table holds them now.
    QList<PronunciationEntry> entries() const;
    /// The languages offered besides "all": the installed voices' languages.
    void setLanguages(const QStringList& languages);
    /// Adds entries read from a file: an entry for the same written text, language and flags
    /// replaces the one there, the others are added at the end.
    void merge(const QList<PronunciationEntry>& imported);
    /// The problem shown under the table; empty when every entry can be used.
    QString problemShown() const;

    QTableWidget* table;
    QPushButton *addButton, *removeButton, *sayButton, *importButton, *exportButton;
    QLabel* problemLabel;

    enum Column { Written, Said, Language, WholeWord, MatchCase, Regex, ColumnCount };

signals:
    /// "Say it": speak how the entry is said, now.
    void sayRequested(const PronunciationEntry& entry);

public slots:
    void accept() override;

private:
    void addRow(const PronunciationEntry& entry);
    PronunciationEntry entryAt(int row) const;
    /// Checks every row, marks those with a problem and shows the first; true when none.
    bool check();
    /// Checks the entry of row as if text were in column, while it is typed there; true when
    /// that column has the problem.
    bool checkTyped(int row, int column, const QString& text);
    void addEntry();
    void removeEntry();
    void sayEntry();
    void importFile();
    void exportFile();

    QStringList languageChoices;
};
