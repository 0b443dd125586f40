#pragma once

#include <functional>
#include <nlohmann/json.hpp>

#include <gtk/gtk.h>

namespace qv::shell::gtk {

/// Turns drags of files from the system over a web view into page events
/// ({type: "enter" | "over" | "drop" | "leave", paths, position}) and keeps dropped files from
/// being opened by the web view. Drags that carry no files are left to the page. Main thread.
class DropEvents {
 public:
  using Emit = std::function<void(nlohmann::json event)>;

  DropEvents(GtkWidget* view, Emit emit);
  ~DropEvents();
  DropEvents(const DropEvents&) = delete;
  DropEvents& operator=(const DropEvents&) = delete;

 private:
  static gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                            gpointer self);
  static void on_leave(GtkWidget* widget, GdkDragContext* context, guint time, gpointer self);
  static gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                          gpointer self);
  static void on_data(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                      GtkSelectionData* data, guint info, guint time, gpointer self);
  static gboolean leave_if_no_drop(gpointer self);

  void emit(const char* type, int x, int y, nlohmann::json paths = nlohmann::json::array());

  GtkWidget* m_view;
  Emit m_emit;
  bool m_dragging = false;
  bool m_dropping = false;
  guint m_leave_source = 0;
  int m_x = 0;
  int m_y = 0;
};

}  // namespace qv::shell::gtk
