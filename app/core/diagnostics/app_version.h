#pragma once
// The version text of this release: shown in the About tab and the support
// report, written into every log file, printed by tonoscope-cli --version.
inline constexpr char appVersion[] = "2.0.0";
