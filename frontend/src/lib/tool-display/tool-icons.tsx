// One line icon per kind of tool call, drawn on a 16-unit grid in the current text colour.
import type { ReactNode, SVGProps } from "react";

export type ToolIconProps = SVGProps<SVGSVGElement>;

function lineIcon(name: string, path: string) {
  function ToolIcon(props: ToolIconProps): ReactNode {
    return (
      <svg
        width={16}
        height={16}
        viewBox="0 0 16 16"
        fill="none"
        stroke="currentColor"
        strokeWidth={1.4}
        strokeLinecap="round"
        strokeLinejoin="round"
        aria-hidden="true"
        data-icon={name}
        {...props}
      >
        <path d={path} />
      </svg>
    );
  }
  ToolIcon.displayName = name;
  return ToolIcon;
}

const PAGE = "M3.5 1.5h6l3 3v10h-9zM9.5 1.5v3h3";
export const FilePlusIcon = lineIcon("FilePlusIcon", `${PAGE}M8 7.5v5M5.5 10h5`);
export const FilePenIcon = lineIcon("FilePenIcon", `${PAGE}M5.5 12.5l.5-2 4-4 1.5 1.5-4 4z`);
export const FileTrashIcon = lineIcon(
  "FileTrashIcon",
  "M2.5 4h11M6 4V2.5h4V4M4 4l.7 10h6.6L12 4M6.5 6.5v5M9.5 6.5v5",
);
export const FileReadIcon = lineIcon("FileReadIcon", `${PAGE}M5.5 8h5M5.5 10.5h5M5.5 13h3`);
export const FolderTreeIcon = lineIcon("FolderTreeIcon", "M1.5 4.5v8h13v-7H8L6.5 4h-5z");
export const SearchIcon = lineIcon(
  "SearchIcon",
  "M7 2.5a4.5 4.5 0 1 0 0 9 4.5 4.5 0 0 0 0-9zM10.3 10.3L14 14",
);
export const TerminalIcon = lineIcon("TerminalIcon", "M1.5 2.5h13v11h-13zM4 6l2.5 2L4 10M8 10.5h4");
export const GitBranchIcon = lineIcon(
  "GitBranchIcon",
  "M5 2.5a1.5 1.5 0 1 0 0 3 1.5 1.5 0 0 0 0-3zM5 10.5a1.5 1.5 0 1 0 0 3 1.5 1.5 0 0 0 0-3zM11 4.5a1.5 1.5 0 1 0 0 3 1.5 1.5 0 0 0 0-3zM5 5.5v5M11 7.5c0 2-2 2.5-6 3",
);
export const WrenchIcon = lineIcon(
  "WrenchIcon",
  "M10.5 1.8a3.5 3.5 0 0 0-4 4.7L2 11l3 3 4.5-4.5a3.5 3.5 0 0 0 4.7-4l-2 2-2.2-.5-.5-2.2z",
);

const ICONS: Readonly<Record<string, (props: ToolIconProps) => ReactNode>> = {
  create_file: FilePlusIcon,
  update_file: FilePenIcon,
  insert_at_line: FilePenIcon,
  search_replace: FilePenIcon,
  delete_file: FileTrashIcon,
  delete_directory: FileTrashIcon,
  read_file: FileReadIcon,
  get_file_info: FileReadIcon,
  list_files: FileReadIcon,
  file_exists: FileReadIcon,
  create_directory: FolderTreeIcon,
  search_in_files: SearchIcon,
  execute_command: TerminalIcon,
  run_command: TerminalIcon,
  run_terminal_command: TerminalIcon,
};

/** The icon of a tool call; given properties override the drawing's defaults. */
export function iconForTool(toolName: string, props: ToolIconProps = {}): ReactNode {
  const Icon = toolName.startsWith("git_")
    ? GitBranchIcon
    : ((Object.hasOwn(ICONS, toolName) ? ICONS[toolName] : undefined) ?? WrenchIcon);
  return <Icon {...props} />;
}
