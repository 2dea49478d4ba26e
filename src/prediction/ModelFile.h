#pragma once

#include <QByteArray>
#include <QByteArrayView>

class LanguageModel;

// The file a language's learned words are kept in: UTF-8 text, one count a line.
//
//   # comment
//   parlevo-prediction<TAB>1
//   <count><TAB><word>                       how often the word was used, in the form shown
//   <count><TAB><word><TAB><word>            how often the two followed one another
//   <count><TAB><word><TAB><word><TAB><word>  the same for three
//
// A count is a decimal number from 1 to 4294967295. "<s>" as the first word stands for a
// sentence's start ("<count><TAB><s>" alone: how many sentences were learned). Lines end with
// LF (a CR before it is ignored); empty lines and lines starting with '#' are skipped quietly.
namespace ModelFile {

/// The model's learned counts as a file's bytes; the same model always gives the same bytes.
QByteArray write(const LanguageModel& model);

/// What reading found: any line that is not as above is skipped and counted.
struct ReadReport {
    int counts = 0;        // lines read into the model
    int skipped = 0;       // damaged lines left out
    int firstSkipped = 0;  // the first of them, counted from 1
};

/// Adds the file's counts to model; reads every line it can.
ReadReport read(QByteArrayView bytes, LanguageModel& model);

}  // namespace ModelFile
