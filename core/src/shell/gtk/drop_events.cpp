/*
 * Follows a file drag through GTK's drag signals and reports it to the page as enter, over, and
 * then drop or leave. m_dragging means an enter was sent and not yet closed. m_dropping covers the
 * gap between the drop and the arrival of its data, which GTK delivers in a separate signal. The
 * two flags together let the deferred leave callback tell a drag that went away from one that
 * ended in a drop.
 */
#include "shell/gtk/drop_events.h"

#include "shell/gtk/gobject.h"

namespace qv::shell::gtk {
namespace {

bool carries_files(GdkDragContext* context) {
  const GdkAtom uri_list = gdk_atom_intern_static_string("text/uri-list");
  for (GList* target = gdk_drag_context_list_targets(context); target != nullptr;
       target = target->next) {
    // Atoms are interned, so equal names give equal atoms and comparing them needs no string
    // comparison.
    if (GDK_POINTER_TO_ATOM(target->data) == uri_list) {
      return true;
    }
  }
  return false;
}

nlohmann::json paths_of(GtkSelectionData* data) {
  auto paths = nlohmann::json::array();
  gchar** uris = gtk_selection_data_get_uris(data);
  for (gchar** uri = uris; uri != nullptr && *uri != nullptr; ++uri) {
    // g_filename_from_uri returns null for a URI that is not a local file, such as an http one.
    // Those are skipped, so the list can be shorter than the drop, or empty.
    if (GCharPtr path{g_filename_from_uri(*uri, nullptr, nullptr)}) {
      paths.push_back(path.get());
    }
  }
  g_strfreev(uris);
  return paths;
}

}  // namespace

DropEvents::DropEvents(GtkWidget* view, Emit emit) : m_view(view), m_emit(std::move(emit)) {
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), this);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), this);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), this);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data), this);
}

DropEvents::~DropEvents() {
  // A queued idle callback holds this object's pointer and must not run once it is gone.
  if (m_leave_source != 0) {
    g_source_remove(m_leave_source);
  }
  g_signal_handlers_disconnect_by_data(m_view, this);
}

void DropEvents::emit(const char* type, int x, int y, nlohmann::json paths) {
  m_emit({{"type", type}, {"paths", std::move(paths)}, {"position", {{"x", x}, {"y", y}}}});
}

gboolean DropEvents::on_motion(GtkWidget* /*widget*/, GdkDragContext* context, gint x, gint y,
                               guint time, gpointer self) {
  if (!carries_files(context)) {
    return FALSE;
  }
  auto* drops = static_cast<DropEvents*>(self);
  if (!drops->m_dragging) {
    drops->m_dragging = true;
    drops->emit("enter", x, y);
  } else if (x != drops->m_x || y != drops->m_y) {
    // Motion without a change of place is silent: after "enter" at (10, 20), a second signal at
    // (10, 20) sends nothing and one at (11, 20) sends "over".
    drops->emit("over", x, y);
  }
  drops->m_x = x;
  drops->m_y = y;
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

// GTK sends drag-leave right before drag-drop as well, so "leave" waits one idle turn to see
// whether a drop follows.
void DropEvents::on_leave(GtkWidget* /*widget*/, GdkDragContext* /*context*/, guint /*time*/,
                          gpointer self) {
  auto* drops = static_cast<DropEvents*>(self);
  if (drops->m_dragging && drops->m_leave_source == 0) {
    drops->m_leave_source = g_idle_add(leave_if_no_drop, self);
  }
}

gboolean DropEvents::leave_if_no_drop(gpointer self) {
  auto* drops = static_cast<DropEvents*>(self);
  drops->m_leave_source = 0;
  // When a drop has begun, on_data closes the drag with "drop" instead.
  if (drops->m_dragging && !drops->m_dropping) {
    drops->m_dragging = false;
    drops->emit("leave", drops->m_x, drops->m_y);
  }
  return G_SOURCE_REMOVE;
}

gboolean DropEvents::on_drop(GtkWidget* widget, GdkDragContext* context, gint /*x*/, gint /*y*/,
                             guint time, gpointer self) {
  if (!carries_files(context)) {
    return FALSE;
  }
  static_cast<DropEvents*>(self)->m_dropping = true;
  gtk_drag_get_data(widget, context, gdk_atom_intern_static_string("text/uri-list"), time);
  // TRUE claims the drop and ends the signal's emission, so the web view does not handle it
  // itself.
  return TRUE;
}

void DropEvents::on_data(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                         GtkSelectionData* data, guint /*info*/, guint time, gpointer self) {
  auto* drops = static_cast<DropEvents*>(self);
  // Data that on_drop did not ask for belongs to another handler and passes through untouched.
  if (!drops->m_dropping) {
    return;
  }
  drops->m_dropping = false;
  drops->m_dragging = false;
  drops->emit("drop", x, y, paths_of(data));
  gtk_drag_finish(context, TRUE, FALSE, time);
  // Keeps the data from handlers that would run after this one, the web view's default handler
  // included.
  g_signal_stop_emission_by_name(widget, "drag-data-received");
}

}  // namespace qv::shell::gtk
