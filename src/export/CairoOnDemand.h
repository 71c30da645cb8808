#pragma once

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

namespace velyra {

// The cairo, Pango and pangocairo calls the PDF report makes, each with the
// library's own signature. The libraries are loaded the first time a report
// is drawn rather than when the program starts: with their font and shaping
// chain they are some forty libraries that velyra-cli would otherwise map and
// relocate on every start, for one kind of export.
#define VELYRA_CAIRO_CALLS(X)                                                                                          \
    X(kCairo, cairo_create)                                                                                            \
    X(kCairo, cairo_destroy)                                                                                           \
    X(kCairo, cairo_status)                                                                                            \
    X(kCairo, cairo_save)                                                                                              \
    X(kCairo, cairo_restore)                                                                                           \
    X(kCairo, cairo_scale)                                                                                             \
    X(kCairo, cairo_show_page)                                                                                         \
    X(kCairo, cairo_set_source_rgb)                                                                                    \
    X(kCairo, cairo_set_line_width)                                                                                    \
    X(kCairo, cairo_set_line_join)                                                                                     \
    X(kCairo, cairo_move_to)                                                                                           \
    X(kCairo, cairo_line_to)                                                                                           \
    X(kCairo, cairo_stroke)                                                                                            \
    X(kCairo, cairo_rectangle)                                                                                         \
    X(kCairo, cairo_fill)                                                                                              \
    X(kCairo, cairo_surface_status)                                                                                    \
    X(kCairo, cairo_surface_finish)                                                                                    \
    X(kCairo, cairo_surface_destroy)                                                                                   \
    X(kCairo, cairo_pdf_surface_create)                                                                                \
    X(kCairo, cairo_pdf_surface_set_metadata)                                                                          \
    X(kCairo, cairo_pdf_surface_set_size)                                                                              \
    X(kCairo, cairo_font_options_create)                                                                               \
    X(kCairo, cairo_font_options_set_hint_metrics)                                                                     \
    X(kCairo, cairo_font_options_set_hint_style)                                                                       \
    X(kCairo, cairo_font_options_destroy)                                                                              \
    X(kPango, pango_layout_get_context)                                                                                \
    X(kPango, pango_layout_context_changed)                                                                            \
    X(kPango, pango_layout_set_font_description)                                                                       \
    X(kPango, pango_layout_set_text)                                                                                   \
    X(kPango, pango_layout_get_size)                                                                                   \
    X(kPango, pango_context_set_round_glyph_positions)                                                                 \
    X(kPango, pango_font_description_from_string)                                                                      \
    X(kPango, pango_font_description_set_absolute_size)                                                                \
    X(kPango, pango_font_description_set_weight)                                                                       \
    X(kPango, pango_font_description_free)                                                                             \
    X(kPangoCairo, pango_cairo_create_layout)                                                                          \
    X(kPangoCairo, pango_cairo_context_set_font_options)                                                               \
    X(kPangoCairo, pango_cairo_show_layout)                                                                            \
    X(kGObject, g_object_unref)

// Members named as the library functions, so a call reads as it would linked
// directly. Not defined as functions of those names: the window program loads
// cairo through its toolkit, whose own calls must keep reaching the library.
struct CairoCalls {
#define VELYRA_CAIRO_MEMBER(library, name) decltype(&::name) name = nullptr;
    VELYRA_CAIRO_CALLS(VELYRA_CAIRO_MEMBER)
#undef VELYRA_CAIRO_MEMBER
};

// The calls, the libraries loaded on first use; null when one of them or one
// of its calls is missing, the reason logged once as an error.
const CairoCalls* cairoCalls();

} // namespace velyra
