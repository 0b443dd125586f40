import logo from "../../assets/logo.svg";

const SIZES = { sm: 24, md: 36, lg: 48 } as const;

/** The product logo. */
export function BrandMark({
  size = "md",
  className,
}: {
  size?: keyof typeof SIZES;
  className?: string;
}) {
  const pixels = SIZES[size];
  return (
    <img
      className={className}
      src={logo}
      width={pixels}
      height={pixels}
      alt="Quorvantel"
      aria-label="Quorvantel"
      draggable={false}
    />
  );
}
