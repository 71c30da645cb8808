/*
 * Decides whether the Adwaita theme's prerendered check, dash and bullet pictures can stand in for
 * its SVG marks, and if so installs a style sheet that points check and radio marks at them. Every
 * GTK and GLib call is looked up by name in the running process, so a function that cannot be
 * found makes the step return false without drawing anything differently. UsePrerenderedCheckMarks
 * first asks PrerenderedCheckMarksFit about the theme in use and the largest screen scale, then
 * checks that each picture is in the registered resources, and only then builds, loads and adds
 * the provider.
 */
#include "app/PrerenderedCheckMarks.h"

#include <wx/display.h>
#include <wx/utils.h>

#include <dlfcn.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace velyra {
namespace {

// The toolkit's own functions, found in the process (the toolkit library has
// loaded them); the program is not built against their headers.
template <typename F> F* toolkitFunction(const char* name) { return reinterpret_cast<F*>(dlsym(RTLD_DEFAULT, name)); }

// The folder that each picture name in kMarks is joined to; marksShipped and markRules both use
// it, so a rule only names a picture whose presence was checked.
const char kAssets[] = "/org/gtk/libgtk/theme/Adwaita/assets/";

// The theme's rules for these marks with the SVG alternative left out.
const struct {
    const char* selector;
    const char* picture;
} kMarks[] = {
    {"check:checked", "check-symbolic.symbolic.png"},
    {"check:indeterminate, radio:indeterminate", "dash-symbolic.symbolic.png"},
    {"radio:checked", "bullet-symbolic.symbolic.png"},
};

std::string markRules() {
    std::string rules;
    for (const auto& m : kMarks)
        rules += std::string(m.selector) + " { -gtk-icon-source: -gtk-recolor(url(\"resource://" + kAssets + m.picture +
                 "\")); }\n";
    // The content views keep their own mark, as in the theme.
    return rules + ".content-view:not(list) check:checked { -gtk-icon-source: -gtk-icontheme('object-select-symbolic'); }\n";
}

constexpr unsigned kApplicationPriority = 600; // GTK_STYLE_PROVIDER_PRIORITY_APPLICATION

// A non-empty GTK_THEME overrides the settings, so it is checked first; otherwise the name comes
// from the default GtkSettings, and it is empty when that object or one of the functions cannot be
// had.
wxString themeInUse() {
    wxString forced;
    if (wxGetEnv("GTK_THEME", &forced) && !forced.empty()) return forced;
    auto* settings = toolkitFunction<void*()>("gtk_settings_get_default");
    auto* get = toolkitFunction<void(void*, const char*, ...)>("g_object_get");
    auto* release = toolkitFunction<void(void*)>("g_free");
    void* object = settings ? settings() : nullptr;
    if (!object || !get || !release) return wxString();
    char* name = nullptr;
    get(object, "gtk-theme-name", &name, nullptr);
    const wxString theme = name ? wxString::FromUTF8(name) : wxString();
    // The string that g_object_get hands back belongs to the caller.
    release(name);
    return theme;
}

// Starts from 1, so with no display at all the result is 1 and the pictures count as fitting.
double largestScreenScale() {
    double largest = 1;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) largest = std::max(largest, wxDisplay(i).GetScaleFactor());
    return largest;
}

// True only when each picture is found among the registered resources with a non-zero size;
// without g_resources_get_info the answer is no.
bool marksShipped() {
    auto* info = toolkitFunction<int(const char*, int, std::size_t*, unsigned*, void**)>("g_resources_get_info");
    if (!info) return false;
    return std::all_of(std::begin(kMarks), std::end(kMarks), [&](const auto& m) {
        std::size_t size = 0;
        unsigned flags = 0;
        return info((std::string(kAssets) + m.picture).c_str(), 0, &size, &flags, nullptr) && size > 0;
    });
}

} // namespace

// The pictures come in one size, so any screen scaled above 1 rules them out.
bool PrerenderedCheckMarksFit(const wxString& theme, double largestScreenScale) {
    // "Adwaita:dark" is the dark variant, which draws from the same pictures.
    return (theme == "Adwaita" || theme.StartsWith("Adwaita:")) && largestScreenScale <= 1;
}

bool UsePrerenderedCheckMarks() {
    if (!PrerenderedCheckMarksFit(themeInUse(), largestScreenScale()) || !marksShipped()) return false;
    auto* newProvider = toolkitFunction<void*()>("gtk_css_provider_new");
    auto* load = toolkitFunction<int(void*, const char*, long, void**)>("gtk_css_provider_load_from_data");
    auto* screen = toolkitFunction<void*()>("gdk_screen_get_default");
    auto* add = toolkitFunction<void(void*, void*, unsigned)>("gtk_style_context_add_provider_for_screen");
    auto* unref = toolkitFunction<void(void*)>("g_object_unref");
    if (!newProvider || !load || !screen || !add || !unref || !screen()) return false;
    void* provider = newProvider();
    // A length of -1 makes the data be read up to its terminating null.
    const bool loaded = provider && load(provider, markRules().c_str(), -1, nullptr);
    if (loaded) add(screen(), provider, kApplicationPriority);
    // Once added, the screen keeps its own reference, so the reference from gtk_css_provider_new
    // is dropped whether or not loading worked.
    if (provider) unref(provider);
    return loaded;
}

} // namespace velyra
