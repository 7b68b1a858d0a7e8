// A small, safe Markdown reader: it turns text into blocks and inline spans
// and never produces HTML. Supported: fenced code, rules, headings 1-3, bullet
// items, paragraphs; inline bold, italic, code and http(s) links.

export type Inline =
  | { kind: "text"; text: string }
  | { kind: "bold" | "italic"; children: Inline[] }
  | { kind: "code"; text: string }
  | { kind: "link"; href: string; children: Inline[] };

export type Block =
  | { kind: "code"; text: string }
  | { kind: "rule" }
  | { kind: "heading"; level: 1 | 2 | 3; content: Inline[] }
  | { kind: "list"; items: Inline[][] }
  | { kind: "paragraph"; content: Inline[] };

const heading = /^(#{1,3}) (.*)$/;
const bullet = /^[-*] (.*)$/;
const rule = /^-{3,}\s*$/;

export function parseBlocks(markdown: string): Block[] {
  const lines = markdown.replace(/\r\n?/g, "\n").split("\n");
  const blocks: Block[] = [];
  let paragraph: string[] = [];
  const endParagraph = () => {
    if (paragraph.length) blocks.push({ kind: "paragraph", content: parseInline(paragraph.join(" ")) });
    paragraph = [];
  };

  for (let i = 0; i < lines.length; i++) {
    const line = lines[i];
    const trimmed = line.trim();
    if (line.startsWith("```")) {
      endParagraph();
      const code: string[] = [];
      while (++i < lines.length && !lines[i].startsWith("```")) code.push(lines[i]);
      blocks.push({ kind: "code", text: code.join("\n") });
    } else if (rule.test(trimmed)) {
      endParagraph();
      blocks.push({ kind: "rule" });
    } else if (heading.test(trimmed)) {
      endParagraph();
      const [, hashes, text] = heading.exec(trimmed)!;
      blocks.push({ kind: "heading", level: hashes.length as 1 | 2 | 3, content: parseInline(text) });
    } else if (bullet.test(trimmed)) {
      endParagraph();
      const item = parseInline(bullet.exec(trimmed)![1]);
      const last = blocks[blocks.length - 1];
      if (last?.kind === "list") last.items.push(item);
      else blocks.push({ kind: "list", items: [item] });
    } else if (trimmed === "") {
      endParagraph();
    } else {
      paragraph.push(trimmed);
    }
  }
  endParagraph();
  return blocks;
}

// Longest markers first, so "**" is never read as two "*".
const inlinePattern = /`([^`]+)`|\*\*(.+?)\*\*|\*([^*]+)\*|\[([^\]]+)\]\(([^)\s]+)\)/;

export function parseInline(text: string): Inline[] {
  const spans: Inline[] = [];
  let rest = text;
  for (let match = inlinePattern.exec(rest); match; match = inlinePattern.exec(rest)) {
    if (match.index > 0) spans.push({ kind: "text", text: rest.slice(0, match.index) });
    const [whole, code, bold, italic, label, href] = match;
    if (code !== undefined) spans.push({ kind: "code", text: code });
    else if (bold !== undefined) spans.push({ kind: "bold", children: parseInline(bold) });
    else if (italic !== undefined) spans.push({ kind: "italic", children: parseInline(italic) });
    else if (/^https?:\/\//i.test(href)) spans.push({ kind: "link", href, children: parseInline(label) });
    else spans.push({ kind: "text", text: whole });
    rest = rest.slice(match.index + whole.length);
  }
  if (rest) spans.push({ kind: "text", text: rest });
  return spans;
}
