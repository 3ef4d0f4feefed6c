#pragma once
// The languages built into this program. The list is generated from
// TONOSCOPE_L10N_LANGUAGES in this folder's CMakeLists.txt.
#include <span>

struct AppLocalizationTexts;
struct HostStringTexts;

struct RegisteredLanguage
{
    const char *code;
    const AppLocalizationTexts *appTexts;
    const HostStringTexts *hostTexts;
};

std::span<const RegisteredLanguage> registeredLanguages();
