// Figures as people read and type them: in the interface language, which the application object
// makes the default locale at start (QLocale()): "4,5" in German, "4.5" in English, never with
// group separators ("1234,5", not "1.234,5"). Only for what the window and the report show and what
// the user types: files that are stored (jobs, sets, settings, CGATS, ICC) keep C-locale numbers.
#pragma once

#include <QString>

#include <optional>

// value with exactly `decimals` decimals: "4,5" for (4.5, 1) in German.
QString vx_numberText(double value, int decimals);

// value with at most `decimals` decimals, a zero fraction dropped: "4" for 4.0, "5,7" for 5.657.
QString vx_shortNumberText(double value, int decimals);

// value with exactly `decimals` decimals and its sign, also "+": "+1,0" for (1.0, 1) in German; a
// value that rounds to zero has none ("0,0").
QString vx_signedNumberText(double value, int decimals);

// value with up to `digits` significant digits, as printf's %g writes it: "5,6", "1e-05".
QString vx_generalNumberText(double value, int digits = 6);

// The finite number a typed text means, in the interface language's form ("4,5" in German) or with
// a point ("4.5", which every user may type); blanks around it ignored. Group separators are not
// taken (a German "1.000" is read with the point), and a text that is only partly a number
// ("4,5x", "abc", "") gives none, so that a caller never keeps part of what was typed.
std::optional<double> vx_numberFromText(const QString& text);
