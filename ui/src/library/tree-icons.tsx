// The tree's icons, drawn once as symbols and shown by reference: a
// search can show thousands of items at once, and a full icon for each
// would be most of the cost of drawing them.
import { ChevronDown, ChevronRight, Folder, ListMusic, type LucideIcon } from "lucide-react";

const kIcons = {
  "chevron-down": ChevronDown,
  "chevron-right": ChevronRight,
  folder: Folder,
  "list-music": ListMusic,
} satisfies Record<string, LucideIcon>;

export type TreeIconName = keyof typeof kIcons;

const symbolId = (name: TreeIconName) => `tree-icon-${name}`;

// Drawn once, before the tree.
export function TreeIconSymbols() {
  return (
    <svg className="tree-icon-symbols" aria-hidden="true">
      {Object.entries(kIcons).map(([name, Icon]) => (
        <symbol key={name} id={symbolId(name as TreeIconName)} viewBox="0 0 24 24">
          <Icon />
        </symbol>
      ))}
    </svg>
  );
}

export function TreeIcon({ name, size }: { name: TreeIconName; size: number }) {
  return (
    <svg className={`lucide lucide-${name}`} width={size} height={size} aria-hidden="true">
      <use href={`#${symbolId(name)}`} />
    </svg>
  );
}
