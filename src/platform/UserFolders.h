#pragma once

#include <QString>

/// The folder where the program keeps what the user makes with it (history, pronunciations,
/// word prediction): `~/.local/share/io.github.parlevo.TextReader`, named like the settings'
/// folder so both are found under the program's one id.
QString userDataFolder();
