// Where the rows of a long list lie: each row's top from the heights
// measured so far, a row never drawn counting with the estimate.
export type RowOffsets = {
  // tops[i] is the top of row i; tops[count] is the whole list's height.
  tops: Float64Array;
  count: number;
};

export function rowOffsets(heights: readonly number[], count: number, estimate: number): RowOffsets {
  const tops = new Float64Array(count + 1);
  for (let index = 0; index < count; index += 1) tops[index + 1] = tops[index] + (heights[index] || estimate);
  return { tops, count };
}

// The row that holds the height `y` (the first or the last row beyond the
// list's ends); 0 for an empty list.
export function rowAt({ tops, count }: RowOffsets, y: number): number {
  let low = 0;
  let high = count;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (tops[middle + 1] <= y) low = middle + 1;
    else high = middle;
  }
  return Math.min(low, Math.max(0, count - 1));
}
