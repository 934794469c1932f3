/** An indeterminate spinner; drawn with SVG animation so it needs no stylesheet. */
export function Spinner({ size = 'large' }: { size?: 'small' | 'large' }) {
  const px = size === 'large' ? 36 : 20;
  return (
    <svg
      data-testid="spinner"
      role="progressbar"
      aria-label="Loading"
      width={px}
      height={px}
      viewBox="0 0 36 36"
      fill="none"
    >
      <circle cx="18" cy="18" r="15" stroke="currentColor" strokeOpacity="0.2" strokeWidth="4" />
      <path d="M18 3a15 15 0 0 1 15 15" stroke="currentColor" strokeWidth="4" strokeLinecap="round">
        <animateTransform
          attributeName="transform"
          type="rotate"
          from="0 18 18"
          to="360 18 18"
          dur="0.8s"
          repeatCount="indefinite"
        />
      </path>
    </svg>
  );
}
