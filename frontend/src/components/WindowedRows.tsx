// A long list windowed by a virtualizer: only the rows near the visible part are in the page,
// and each row is measured once it renders, so rows of any height stack without gaps.
import { useVirtualizer, type Virtualizer, type VirtualizerOptions } from "@tanstack/react-virtual";
import type { ReactNode, RefObject } from "react";

export type RowVirtualizer = Virtualizer<HTMLDivElement, Element>;

/** A virtualizer for rows keyed by their items' ids, scrolled inside `scroller`. */
export function useRowVirtualizer(
  items: readonly { id: string }[],
  scroller: RefObject<HTMLDivElement | null>,
  estimatedRowPx: number,
  options: Partial<VirtualizerOptions<HTMLDivElement, Element>> = {},
): RowVirtualizer {
  // The virtualizer re-renders its list itself; the rows are memoised on their items.
  // eslint-disable-next-line react-hooks/incompatible-library
  return useVirtualizer({
    count: items.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => estimatedRowPx,
    getItemKey: (index) => items[index]?.id ?? index,
    overscan: 6,
    ...options,
  });
}

/** The rows the virtualizer has in view, each placed at its measured offset. */
export function WindowedRows<T extends { id: string }>({
  virtualizer,
  items,
  className,
  rowClassName,
  markItemIds = false,
  renderItem,
}: {
  virtualizer: RowVirtualizer;
  items: readonly T[];
  className: string;
  rowClassName: string;
  /** Whether each row carries its item's id as `data-item-id`. */
  markItemIds?: boolean;
  renderItem: (item: T) => ReactNode;
}) {
  return (
    <div className={className} style={{ height: virtualizer.getTotalSize() }}>
      {virtualizer.getVirtualItems().map((row) => {
        const item = items[row.index];
        if (item === undefined) return null;
        return (
          <div
            key={row.key}
            ref={virtualizer.measureElement}
            data-index={row.index}
            data-item-id={markItemIds ? item.id : undefined}
            className={rowClassName}
            style={{ transform: `translateY(${row.start}px)` }}
          >
            {renderItem(item)}
          </div>
        );
      })}
    </div>
  );
}
